// The wall clock: points in time with the local zone's offset, read now or
// made from a count of Unix seconds, for the time stamps and dates that a
// program writes.
//
// The clock is read through the C library (clock_gettime and localtime_r),
// so the TZ environment variable and time-faking preload libraries apply.
#pragma once

#include <time.h>

#include <cstdint>

namespace orchard::platform::clock {

// A point in time: an instant together with the zone offset it is shown in.
// A plain value; the offset does not change the instant.
struct Time {
  std::int64_t seconds = 0;      // whole seconds since 1970-01-01T00:00:00Z
  std::int32_t nanoseconds = 0;  // 0 to 999'999'999, added to `seconds`
  std::int32_t offset = 0;       // zone offset in seconds east of UTC

  friend bool operator==(const Time&, const Time&) = default;
};

// The current wall-clock time in the local zone. Safe from any thread.
Time Now();

// The whole seconds of the current wall-clock time, Now().seconds without
// the zone's offset: one clock reading, for a caller that keeps the offset
// of a second it has seen. Safe from any thread.
inline std::int64_t NowSeconds() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec);
}

// The instant `seconds` + `nanoseconds` since the epoch, in the local zone.
// REQUIRES: 0 <= nanoseconds < 1'000'000'000. Safe from any thread.
Time Local(std::int64_t seconds, std::int32_t nanoseconds = 0);

// The local zone's offset in seconds east of UTC at the instant `seconds`
// since the epoch; 0 when the C library cannot convert the instant. The
// answer for the last second asked is cached per thread, so asking many
// times within one second costs one conversion. Safe from any thread.
std::int32_t LocalOffset(std::int64_t seconds);

// Makes the clock read the local zone from TZ again and forgets every cached
// offset, for a program (or test) that changed TZ after the first reading,
// and for a program about to start threads: the zone file is then read while
// the caller knows which descriptors are in use, not by whichever thread
// converts first.
// Safe from any thread; readers on other threads see the new zone from their
// next call on.
void ReloadLocalZone();

}  // namespace orchard::platform::clock
