/*
 * Supplies the non-template parts of the checks: the text of a range's bounds, which InRange joins
 * into its message, and the test for a non-empty text.
 */
#include "orchard/base/flag/checked.h"

#include <string>

#include "orchard/platform/strconv/strconv.h"

namespace orchard::base::flag {

namespace internal {

std::string BoundText(std::int64_t bound) { return std::to_string(bound); }
std::string BoundText(std::uint64_t bound) { return std::to_string(bound); }
std::string BoundText(double bound) { return platform::strconv::FormatFloat(bound); }
std::string BoundText(std::chrono::nanoseconds bound) {
  return platform::strconv::FormatDuration(bound);
}

}  // namespace internal

Check<std::string> NonEmpty() {
  // Only the length is tested, so a text of one blank passes.
  return {.holds = [](const std::string& text) { return !text.empty(); },
          .want = "want a non-empty text"};
}

}  // namespace orchard::base::flag
