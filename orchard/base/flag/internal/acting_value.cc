/*
 * Gives acting flags their common defaults: origin text, a refusing read and the privilege answer.
 */
#include "orchard/base/flag/internal/acting_value.h"

#include <string>

#include "orchard/base/flag/internal/state.h"
#include "orchard/platform/errors/errorf.h"
#include "orchard/platform/process/process.h"
#include "orchard/platform/strconv/strconv.h"

namespace orchard::base::flag::internal {

std::string Origin::Where() const {
  if (file == nullptr || line == 0) return "";
  return platform::strconv::QuoteIfNeeded(file->path) + ":" + std::to_string(line);
}

// Leaves the setting unfilled, so the error comes with no flag name to check.
platform::errors::Error ActingValue::Read(const std::string& name, Setting* /*setting*/) const {
  return platform::errors::Errorf("flag -{} cannot be read for another flag", name);
}

// Looks up the replacement answer on every call; null falls back to the platform's.
bool PrivilegedStart() {
  bool (*answer)() = PackageState().privileged_start;
  return answer != nullptr ? answer() : platform::process::Privileged();
}

}  // namespace orchard::base::flag::internal
