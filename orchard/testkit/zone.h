// The local time zone as the TZ environment variable names it, for tests
// that set a zone and restore it.
#pragma once

#include <optional>
#include <string>

#include "orchard/testkit/restore.h"

namespace orchard::testkit {

// The value of TZ; nothing when it is not set.
std::optional<std::string> TimeZone();

// Sets TZ to `tz` (unsets it for nothing) and has the clock read the local
// zone again. Main thread only, while no other thread reads the clock.
void SetTimeZone(std::optional<std::string> tz);

// Restores TZ and the clock's local zone.
using TimeZoneRestore = Restore<&TimeZone, &SetTimeZone>;

}  // namespace orchard::testkit
