#include "orchard/platform/clock/clock.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>

#include "orchard/testkit/zone.h"

namespace orchard::platform::clock {
namespace {

// The tests set the local zone; each test starts from the one the binary
// was started with.
const bool kZoneRestored = testkit::RestoreAfterEachTest<testkit::TimeZoneRestore>();

void UseZone(const char* tz) {
  ASSERT_EQ(::setenv("TZ", tz, 1), 0);
  ReloadLocalZone();
}

struct OffsetCase {
  const char* zone;
  std::int64_t seconds;
  std::int32_t want;
};

TEST(ClockTest, LocalOffsetFollowsTheZone) {
  const OffsetCase cases[] = {
      {"UTC", 1622574000, 0},
      {"America/Los_Angeles", 1622574000, -7 * 3600},  // daylight saving
      {"America/Los_Angeles", 0, -8 * 3600},
      {"America/Los_Angeles", -3000000000, -28378},  // local mean time, -07:52:58
      {"Asia/Kolkata", 1622574000, 5 * 3600 + 30 * 60},
      {"America/St_Johns", 1622574000, -(2 * 3600 + 30 * 60)},
  };
  for (const auto& c : cases) {
    UseZone(c.zone);
    EXPECT_EQ(LocalOffset(c.seconds), c.want) << c.zone << " at " << c.seconds;
    EXPECT_EQ(Local(c.seconds, 5), (Time{c.seconds, 5, c.want})) << c.zone;
  }
}

// The cache is keyed on the second: the second right after a change of
// offset must not get the previous second's answer.
TEST(ClockTest, OffsetChangesBetweenConsecutiveSeconds) {
  UseZone("America/Los_Angeles");
  constexpr std::int64_t kSpringForward = 1615716000;  // 2021-03-14T10:00:00Z
  EXPECT_EQ(LocalOffset(kSpringForward - 1), -8 * 3600);
  EXPECT_EQ(LocalOffset(kSpringForward - 1), -8 * 3600);
  EXPECT_EQ(LocalOffset(kSpringForward), -7 * 3600);
  EXPECT_EQ(LocalOffset(kSpringForward - 1), -8 * 3600);
}

TEST(ClockTest, ReloadForgetsCachedOffsets) {
  UseZone("America/Los_Angeles");
  EXPECT_EQ(LocalOffset(1622574000), -7 * 3600);
  UseZone("Asia/Kolkata");
  EXPECT_EQ(LocalOffset(1622574000), 5 * 3600 + 30 * 60);
}

time_t RealtimeSeconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec;
}

TEST(ClockTest, NowIsTheCurrentTimeInTheLocalZone) {
  UseZone("Asia/Kolkata");
  // Read the same clock as Now(): time() may come from a coarser clock
  // that lags it by a tick across a second's edge.
  const time_t before = RealtimeSeconds();
  const Time now = Now();
  const time_t after = RealtimeSeconds();
  EXPECT_GE(now.seconds, before);
  EXPECT_LE(now.seconds, after);
  EXPECT_GE(now.nanoseconds, 0);
  EXPECT_LT(now.nanoseconds, 1'000'000'000);
  EXPECT_EQ(now.offset, 5 * 3600 + 30 * 60);
}

}  // namespace
}  // namespace orchard::platform::clock
