/*
 * Checks RFC 3339 text in both directions, and the calendar arithmetic beneath it. Tables of fixed
 * cases pin exact texts and refusals, while sweeps compare ToCivil with gmtime_r and check that
 * FromCivil and ParseRFC3339 give back the instant they started from. FormatRFC3339 keeps its last
 * text per thread, so calls on one thread share that state: neighbouring cases with the same
 * second but another offset pass only because the cache compares both.
 */
#include "orchard/platform/clock/rfc3339.h"

#include <gtest/gtest.h>
#include <time.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "orchard/platform/clock/civil.h"

namespace orchard::platform::clock {
namespace {

// The view that FormatRFC3339 returns points into buf, which dies with this call, so the text is
// copied into a string first.
std::string Format(const Time& t) {
  std::array<char, kRFC3339MaxSize> buf;
  return std::string(FormatRFC3339(t, buf));
}

struct FormatCase {
  const char* what;
  Time time;
  const char* want;
};

// Offset -28378 is 7 h 52 min 58 s: the clock reading uses all of it, while the zone drops the 58
// (28378 / 60 % 60 is 52). Year 0 is a leap year, so 366 days and one second before year 1 is the
// last second of year -1. The UTC fallback depends on the local year, so an instant in UTC year 0
// keeps its zone when the local reading is already in year 1.
TEST(RFC3339Test, Formats) {
  const FormatCase cases[] = {
      {"zero offset is Z", {1622570400, 0, 0}, "2021-06-01T18:00:00Z"},
      {"negative whole hours", {1622574000, 0, -7 * 3600}, "2021-06-01T12:00:00-07:00"},
      {"positive half hour", {1622574000, 0, 5 * 3600 + 30 * 60}, "2021-06-02T00:30:00+05:30"},
      {"negative half hour", {1622574000, 0, -(2 * 3600 + 30 * 60)}, "2021-06-01T16:30:00-02:30"},
      {"offset seconds dropped, wall clock keeps them",
       {-3000000000, 0, -28378},
       "1874-12-07T10:47:02-07:52"},
      {"fraction truncated, not rounded",
       {1622574000, 999'999'999, -7 * 3600},
       "2021-06-01T12:00:00-07:00"},
      {"offset under a minute is not Z", {0, 0, 30}, "1970-01-01T00:00:30+00:00"},
      {"negative offset under a minute", {0, 0, -30}, "1969-12-31T23:59:30-00:00"},
      {"second before the epoch", {-1, 0, 0}, "1969-12-31T23:59:59Z"},
      {"offset crosses back a day", {0, 0, -8 * 3600}, "1969-12-31T16:00:00-08:00"},
      {"leap day", {951868799, 0, 0}, "2000-02-29T23:59:59Z"},
      {"last four-digit second", {253402300799, 0, 0}, "9999-12-31T23:59:59Z"},
      {"first day of year 1", {-62135596800, 0, 0}, "0001-01-01T00:00:00Z"},
      {"five-digit year", {253402300800, 0, 0}, "10000-01-01T00:00:00Z"},
      {"year before 0", {-62135596800 - 366LL * 86400 - 1, 0, 0}, "-0001-12-31T23:59:59Z"},
      // Readings that RFC 3339 cannot hold fall back to the instant in UTC.
      {"offset of a whole day", {1622548800, 0, 24 * 3600}, "2021-06-01T12:00:00Z"},
      {"offset of minus a day", {1622548800, 0, -24 * 3600}, "2021-06-01T12:00:00Z"},
      {"offset just under a day", {1622548800, 0, 24 * 3600 - 60}, "2021-06-02T11:59:00+23:59"},
      {"local year 10000, UTC year 9999", {253402300799, 0, 3600}, "9999-12-31T23:59:59Z"},
      {"local year -1, UTC year 0", {-62167219200, 0, -3600}, "0000-01-01T00:00:00Z"},
      {"local year 0", {-62167219200 + 7200, 0, 3600}, "0000-01-01T02:00:00Z"},
      {"local year 1, UTC year 0", {-62135596800 - 1800, 0, 3600}, "0001-01-01T00:30:00+01:00"},
      {"five-digit year in a zone", {253402300800, 0, 7 * 3600}, "10000-01-01T00:00:00Z"},
      {"year before 0 in a zone", {-62167219201, 0, -3600}, "-0001-12-31T23:59:59Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.time), c.want) << c.what;
}

// A second count at either int64 end lies in a year of 12 digits. These offsets all exceed a day,
// so the text falls back to UTC and is at most 29 characters: a minus sign, 12 digits, 15 for the
// rest of the date and time, and Z.
TEST(RFC3339Test, ExtremesFitTheBuffer) {
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMinOffset = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMaxOffset = std::numeric_limits<std::int32_t>::max();
  // The first two pairs push seconds plus offset past the int64 range, the last two pull the sum
  // back inside; ToCivil sees each offset before the fallback replaces it with 0.
  for (const Time& t : {Time{kMin, 0, kMinOffset}, Time{kMax, 999'999'999, kMaxOffset},
                        Time{kMin, 0, kMaxOffset}, Time{kMax, 0, kMinOffset}}) {
    std::array<char, kRFC3339MaxSize> buf;
    const std::string_view text = FormatRFC3339(t, buf);
    EXPECT_LE(text.size(), kRFC3339MaxSize);
    // Holds only this far out: an instant shortly before 1970 has negative seconds but a positive
    // year.
    EXPECT_EQ(text.front() == '-', t.seconds < 0) << text;
  }
}

// The calendar arithmetic against the C library's, over a wide sweep of
// instants on both sides of the epoch.
TEST(CivilTest, AgreesWithGmtime) {
  constexpr std::int64_t kFrom = -62135596800;  // year 1
  constexpr std::int64_t kTo = 253402300799;    // year 9999
  // Each step moves the time of day on by 13:46:43, and as the step shares no factor with 86400,
  // the sweep passes through every second of the day.
  constexpr std::int64_t kStep = 1'000'003;     // not a whole number of days
  for (std::int64_t s = kFrom; s <= kTo; s += kStep) {
    const time_t t = static_cast<time_t>(s);
    struct tm want {};
    ASSERT_NE(::gmtime_r(&t, &want), nullptr);
    const Civil got = ToCivil({s, 0, 0});
    ASSERT_EQ(got, (Civil{want.tm_year + 1900LL, want.tm_mon + 1, want.tm_mday, want.tm_hour,
                          want.tm_min, want.tm_sec}))
        << s;
  }
}

// FromCivil undoes ToCivil in any zone, across the four-digit years and far
// outside them.
TEST(CivilTest, FromCivilInvertsToCivil) {
  constexpr std::int64_t kStep = 7'777'777'777;  // about 246 years, not whole days
  for (std::int64_t s = -400'000'000'000'000; s <= 400'000'000'000'000; s += kStep * 1'000) {
    for (std::int32_t offset : {0, -28378, 5 * 3600 + 30 * 60, 86399}) {
      ASSERT_EQ(FromCivil(ToCivil({s, 0, offset}), offset), s) << s << " " << offset;
    }
  }
  for (std::int64_t s = -62135596800; s <= 253402300799; s += kStep / 97) {
    ASSERT_EQ(FromCivil(ToCivil({s, 0, -7 * 3600}), -7 * 3600), s) << s;
  }
  // FromCivil carries month 13 into January of the next year, so refusing such a month is up to
  // ParseRFC3339, which checks the range before calling it.
  EXPECT_EQ(FromCivil({2021, 13, 1, 0, 0, 0}, 0), FromCivil({2022, 1, 1, 0, 0, 0}, 0));
}

// The offset is subtracted from the reading: 12:00 at -07:00 is 19:00Z. Second 60 goes to
// FromCivil as it is and lands on 00:00:00 of the next day. February 29 passes in 2000 but not in
// 1900, a century not divisible by 400.
TEST(RFC3339Test, Parses) {
  const struct {
    const char* text;
    std::optional<std::int64_t> want;
  } cases[] = {
      {"2021-06-01T12:00:00-07:00", 1622574000},
      {"2021-06-01T19:00:00Z", 1622574000},
      {"2021-06-01t19:00:00z", 1622574000},
      {"2021-06-02T00:30:00+05:30", 1622574000},
      {"2021-06-01T19:00:00.999999999Z", 1622574000},  // the fraction is dropped
      {"1969-12-31T23:59:59Z", -1},
      {"0000-01-01T00:00:00Z", -62167219200},
      {"9999-12-31T23:59:59Z", 253402300799},
      {"2000-02-29T00:00:00Z", 951782400},
      {"2016-12-31T23:59:60Z", 1483228800},  // a leap second
      {"2021-06-01T12:00:00-00:00", 1622548800},
      // Refused.
      {"", std::nullopt},
      {"2021-06-01", std::nullopt},
      {"2021-06-01T12:00:00", std::nullopt},
      {"2021-06-01 12:00:00Z", std::nullopt},
      {"2021-06-01T12:00Z", std::nullopt},
      {"2021-6-01T12:00:00Z", std::nullopt},
      {"2021-06-01T12:00:00.Z", std::nullopt},
      {"2021-06-01T12:00:00+0700", std::nullopt},
      {"2021-06-01T12:00:00+07", std::nullopt},
      {"2021-06-01T12:00:00+24:00", std::nullopt},
      {"2021-06-01T12:00:00+07:60", std::nullopt},
      {"2021-02-29T12:00:00Z", std::nullopt},
      {"1900-02-29T12:00:00Z", std::nullopt},
      {"2021-13-01T12:00:00Z", std::nullopt},
      {"2021-00-01T12:00:00Z", std::nullopt},
      {"2021-06-00T12:00:00Z", std::nullopt},
      {"2021-06-31T12:00:00Z", std::nullopt},
      {"2021-06-01T24:00:00Z", std::nullopt},
      {"2021-06-01T12:60:00Z", std::nullopt},
      {"2021-06-01T12:00:61Z", std::nullopt},
      {"+2021-06-01T12:00:00Z", std::nullopt},
      {"2021-06-01T12:00:00Z ", std::nullopt},
      {"1622574000", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRFC3339(c.text), c.want) << '"' << c.text << '"';
}

// What FormatRFC3339 writes in the RFC 3339 range reads back as the same
// instant.
TEST(RFC3339Test, ParsesWhatItFormats) {
  for (std::int64_t s = -62135596800; s <= 253402300799; s += 999'999'937) {
    // Whole minutes only, since the zone drops seconds: -28378 would be written as -07:52 and read
    // back 58 seconds early.
    for (std::int32_t offset : {0, -7 * 3600, 5 * 3600 + 30 * 60, 23 * 3600 + 59 * 60}) {
      std::array<char, kRFC3339MaxSize> buf;
      const std::string_view text = FormatRFC3339({s, 0, offset}, buf);
      EXPECT_EQ(ParseRFC3339(text), s) << text;
    }
  }
}

}  // namespace
}  // namespace orchard::platform::clock
