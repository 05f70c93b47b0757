/*
 * Reads and sets the TZ variable, reloading the clock's zone after each change so that the clock
 * and the environment agree.
 */
#include "orchard/testkit/zone.h"

#include <cstdlib>

#include "orchard/platform/clock/clock.h"

namespace orchard::testkit {

std::optional<std::string> TimeZone() {
  const char* tz = std::getenv("TZ");
  if (tz == nullptr) return std::nullopt;
  return tz;
}

void SetTimeZone(std::optional<std::string> tz) {
  if (tz) {
    ::setenv("TZ", tz->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  platform::clock::ReloadLocalZone();
}

}  // namespace orchard::testkit
