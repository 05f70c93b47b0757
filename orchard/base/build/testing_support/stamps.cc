/*
 * Copies the stamps' texts out and back by position, which works because both functions walk the
 * one fixed list from AllStamps.
 */
#include "orchard/base/build/testing_support/stamps.h"

#include <utility>

#include "orchard/base/build/stamp.h"

namespace orchard::base::build::testing_support {

std::vector<std::string> StampTexts() {
  std::vector<std::string> texts;
  for (const Stamp* stamp : internal::AllStamps()) texts.push_back(stamp->Value());
  return texts;
}

void SetStampTexts(std::vector<std::string> texts) {
  const std::vector<Stamp*>& stamps = internal::AllStamps();
  // Stops at the shorter list, so stamps beyond the last text keep theirs.
  for (std::size_t i = 0; i < texts.size() && i < stamps.size(); ++i) *stamps[i] = texts[i];
}

}  // namespace orchard::base::build::testing_support
