// RFC 3339 text of a point in time, with whole seconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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
// offset of -07:52:58 is written "-07:52", one of 30 seconds "+00:00").
//
// Where the zone's reading cannot be written in that form (an offset of a
// day or more, or a local year outside 0001 to 9999), the same instant is
// written in UTC with "Z" instead. A year outside 0001 to 9999 even in UTC
// is written with at least four digits, and with a minus sign before year 0
// ("10021-08-24T...Z", "0000-...Z", "-0972-...Z"): ISO 8601's astronomical
// years, which no RFC 3339 text that validators take can express. Allocates nothing; safe from any
// thread. Keeps the last text of each thread, so formatting one second
// again is a copy.
std::string_view FormatRFC3339(const Time& t, std::span<char, kRFC3339MaxSize> buf);

// Reads an RFC 3339 date-time, "YYYY-MM-DDTHH:MM:SS" with an optional
// fraction of a second and a zone ("Z" or a sign, two-digit hours, a colon
// and two-digit minutes; "T" and "Z" in either case), and returns the
// instant in whole seconds since the epoch, the fraction dropped. Returns
// nothing for any other text, for a date that does not exist (February 30),
// and for fields out of range (hour 24, a zone of 24 hours or more); a leap
// second (:60) is read as the second after :59. Safe from any thread.
std::optional<std::int64_t> ParseRFC3339(std::string_view text);

}  // namespace orchard::platform::clock
