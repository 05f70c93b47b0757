#include <cstdint>
#include <limits>
#include <string_view>

#include "orchard/base/build/build.h"
#include "orchard/base/build/internal/decimal.h"

namespace orchard::base::build {
namespace internal {

std::int64_t ReadDecimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
  }
  // Accumulate towards the sign's end of the range, so that the most
  // negative number is reached exactly; past the end, stay there.
  const std::int64_t end = negative ? std::numeric_limits<std::int64_t>::min()
                                    : std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (char c : text) {
    std::int64_t digit = c - '0';
    if (__builtin_mul_overflow(value, 10, &value) ||
        __builtin_add_overflow(value, negative ? -digit : digit, &value)) {
      return end;
    }
  }
  return value;
}

}  // namespace internal

std::int64_t TimeUnixSeconds() { return internal::ReadDecimal(build_timestamp.Value()); }

platform::clock::Time Time() { return platform::clock::Local(TimeUnixSeconds()); }

std::int64_t CL() { return internal::ReadDecimal(build_changelist.Value()); }

}  // namespace orchard::base::build
