// RFC 3339 text of a point in time, with whole seconds.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "orchard/platform/clock/clock.h"

namespace orchard::platform::clock {

// Room for the longest text FormatRFC3339 can write, for any Time.
inline constexpr std::size_t kRFC3339MaxSize = 40;

// Writes `t` as "YYYY-MM-DDTHH:MM:SS" followed by its zone into `buf` and
// returns the text, which lives in `buf`. The wall-clock reading is that of
// ToCivil (zone of `t`); the fraction of a second is dropped, not rounded.
// The zone is "Z" when the offset is zero, otherwise a sign, two-digit hours,
// a colon and two-digit minutes; seconds of an offset are not written (an
// offset of -07:52:58 is written "-07:52"). Years outside 0 to 9999 get more
// digits or a minus sign. Allocates nothing; safe from any thread. Keeps
// the last text of each thread, so formatting one second again is a copy.
std::string_view FormatRFC3339(const Time& t, std::span<char, kRFC3339MaxSize> buf);

}  // namespace orchard::platform::clock
