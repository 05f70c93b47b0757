#include "orchard/platform/stdlog/stdlog.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "orchard/testkit/zone.h"

namespace orchard::platform::stdlog {
namespace {

// The tests set the local zone; each test starts from the one the binary
// was started with.
const bool kZoneRestored = testkit::RestoreAfterEachTest<testkit::TimeZoneRestore>();

TEST(StdlogTest, DatedLineInLocalTime) {
  ::setenv("TZ", "America/Los_Angeles", 1);
  ::tzset();
  // 2021-06-01T19:00:05Z is 12:00:05 in Los Angeles (daylight time).
  EXPECT_EQ(FormatLine(1622574005, "grove.Init/InitArchive: called multiple times"),
            "2021/06/01 12:00:05 grove.Init/InitArchive: called multiple times\n");
  EXPECT_EQ(FormatLine(1622574005, "done\n"), "2021/06/01 12:00:05 done\n");
}

}  // namespace
}  // namespace orchard::platform::stdlog
