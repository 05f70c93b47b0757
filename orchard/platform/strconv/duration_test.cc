/*
 * Pins the duration grammar from both ends. One table gives texts with the value to be stored and
 * the exact error message, if any; the other gives durations with the exact text they must format
 * to. The second test also passes each formatted text to ParseDuration, so a change to either side
 * that breaks the pair shows here.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "orchard/platform/strconv/strconv.h"

namespace orchard::platform::strconv {
namespace {

using std::chrono::nanoseconds;
using namespace std::chrono_literals;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(ParseDurationTest, Grammar) {
  struct Case {
    std::string_view in;
    nanoseconds want;
    const char* reason;  // nullptr: accepted
  };
  // One leading sign covers the whole sum, so -1m30s is -90s, and a later sign is taken as part of
  // the unit: 1s-2s fails on "s-". The negative side reaches one nanosecond further than the
  // positive, so -9223372036854775807ns1ns is exactly kMin while the same text without its sign is
  // out of range.
  const Case cases[] = {
      {"0", 0ns, nullptr},
      {"-0", 0ns, nullptr},
      {"+0", 0ns, nullptr},
      {"0s", 0ns, nullptr},
      {"300ms", 300ms, nullptr},
      {"1.5h", 90min, nullptr},
      {"2h45m", 165min, nullptr},
      {"1h2m3s4ms5us6ns", 1h + 2min + 3s + 4ms + 5us + 6ns, nullptr},
      {"1\u00b5s", 1us, nullptr},
      {"1\u03bcs", 1us, nullptr},
      {"-1m30s", -90s, nullptr},
      {"+5s", 5s, nullptr},
      {".5s", 500ms, nullptr},
      {"1.s", 1s, nullptr},
      {"1.000000001s", 1'000'000'001ns, nullptr},
      {"0.0000000019s", 1ns, nullptr},  // rounded down to whole nanoseconds
      {"1h1h", 2h, nullptr},            // units may repeat, in any order
      {"9223372036854775807ns", nanoseconds(kMax), nullptr},
      {"-9223372036854775808ns", nanoseconds(kMin), nullptr},
      {"2562047h47m16.854775807s", nanoseconds(kMax), nullptr},
      {"", 0ns, "invalid syntax"},
      {"-", 0ns, "invalid syntax"},
      {"s", 0ns, "invalid syntax"},
      {".s", 0ns, "invalid syntax"},
      {"1s-2s", 0ns, "unknown unit \"s-\""},
      {" 1s", 0ns, "invalid syntax"},
      {"1", 0ns, "missing unit"},
      {"00", 0ns, "missing unit"},
      {"1s5", 0ns, "missing unit"},
      {"1.5", 0ns, "missing unit"},
      {"3d", 0ns, "unknown unit \"d\""},
      {"1S", 0ns, "unknown unit \"S\""},
      {"1 s", 0ns, "unknown unit \" s\""},
      {"1sec", 0ns, "unknown unit \"sec\""},
      {"9223372036854775808ns", 0ns, "value out of range"},
      {"-9223372036854775809ns", 0ns, "value out of range"},
      {"2562048h", 0ns, "value out of range"},
      {"99999999999999999999ns", 0ns, "value out of range"},
      {"2562047h47m17s", 0ns, "value out of range"},
      // A sum whose true value reaches 2^64 would wrap to 0.
      {"9223372036854775808ns9223372036854775808ns", 0ns, "value out of range"},
      {"-9223372036854775808ns9223372036854775808ns", 0ns, "value out of range"},
      {"-9223372036854775807ns1ns", nanoseconds(kMin), nullptr},
      {"9223372036854775807ns1ns", 0ns, "value out of range"},
      {"2562047h2562047h2562047h2562047h", 0ns, "value out of range"},
  };
  for (const Case& c : cases) {
    // No row wants 42, so a parse that leaves the output untouched fails, also for refused texts,
    // which must store zero.
    nanoseconds got(42);
    const errors::Error err = ParseDuration(c.in, &got);
    EXPECT_EQ(got.count(), c.want.count()) << '"' << c.in << '"';
    if (c.reason == nullptr) {
      EXPECT_FALSE(err) << '"' << c.in << "\": " << err.Message();
    } else {
      EXPECT_EQ(err.Message(), "strconv.ParseDuration: parsing " + Quote(c.in) + ": " + c.reason);
    }
  }
}

// Every formatted duration reads back unchanged.
TEST(FormatDurationTest, TextReadsBack) {
  struct Case {
    nanoseconds value;
    const char* text;
  };
  // From one second up, lower units stay even at zero (90min is 1h30m0s); below it a single unit
  // carries the fraction (1001us is 1.001ms). The magnitude of kMin does not fit a signed 64-bit
  // count, so that row guards against a formatter that merely negates the value.
  const Case cases[] = {
      {0ns, "0s"},
      {1ns, "1ns"},
      {999ns, "999ns"},
      {1us, "1\u00b5s"},
      {1500ns, "1.5\u00b5s"},
      {300ms, "300ms"},
      {1001us, "1.001ms"},
      {1s, "1s"},
      {1500ms, "1.5s"},
      {90s, "1m30s"},
      {1min, "1m0s"},
      {90min, "1h30m0s"},
      {165min, "2h45m0s"},
      {1h + 1ns, "1h0m0.000000001s"},
      {-90s, "-1m30s"},
      {nanoseconds(kMax), "2562047h47m16.854775807s"},
      {nanoseconds(kMin), "-2562047h47m16.854775808s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDuration(c.value), c.text);
    nanoseconds back(42);
    // An assertion rather than an expectation: without an accepted text there is no value worth
    // comparing, so the test ends at that row.
    ASSERT_FALSE(ParseDuration(FormatDuration(c.value), &back)) << c.text;
    EXPECT_EQ(back.count(), c.value.count()) << c.text;
  }
}

}  // namespace
}  // namespace orchard::platform::strconv
