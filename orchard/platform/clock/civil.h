// Calendar fields of a point in time, as a wall clock in its zone shows them.
#pragma once

#include <cstdint>

#include "orchard/platform/clock/clock.h"

namespace orchard::platform::clock {

// A date and time of day in the proleptic Gregorian calendar.
struct Civil {
  std::int64_t year = 1970;  // astronomical numbering: 0 is 1 BC
  int month = 1;             // 1 to 12
  int day = 1;               // 1 to 31
  int hour = 0;              // 0 to 23
  int minute = 0;            // 0 to 59
  int second = 0;            // 0 to 59

  friend bool operator==(const Civil&, const Civil&) = default;
};

// The wall-clock reading of `t` in its own zone: the instant shifted by the
// full offset (seconds of the offset included), the fraction dropped. Pure
// arithmetic, defined for every value of Time. Safe from any thread.
Civil ToCivil(const Time& t);

// The seconds since the epoch at which a wall clock `offset` seconds east of
// UTC shows `c`: the inverse of ToCivil. Fields out of their ranges carry
// over as in arithmetic (month 13 is January of the next year). REQUIRES:
// the year within +-10^12, so that nothing overflows. Safe from any thread.
std::int64_t FromCivil(const Civil& c, std::int32_t offset);

}  // namespace orchard::platform::clock
