/*
 * Checks ParseFixedTime through a table of accepted and refused texts, then checks how a refused
 * text is quoted in the error message.
 */
#include "tools/varnlet/fixed_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace tools::varnlet {

namespace platform = orchard::platform;
namespace {

TEST(FixedTimeTest, ReadsRfc3339AndWholeSeconds) {
  const struct {
    const char* text;
    // Empty for a text that must be refused; otherwise the exact epoch seconds, so 12:00 at -07:00
    // and 19:00Z share one number.
    std::optional<std::int64_t> want;
  } cases[] = {
      {"2021-06-01T12:00:00-07:00", 1622574000},
      {"2021-06-01T19:00:00Z", 1622574000},
      {"2021-06-01T19:00:00.75z", 1622574000},
      {"1622574000", 1622574000},
      {"0", 0},
      {"-1", -1},
      {"9223372036854775807", INT64_MAX},
      // Leading zeros: still decimal, never octal.
      {"0100", 100},
      {"09", 9},
      {"01622548800", 1622548800},
      {"-0100", -100},
      {"-00", 0},
      {"0009223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      // Refused.
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"1_000", std::nullopt},
      {"+1622574000", std::nullopt},
      {"0x10", std::nullopt},
      {" 1622574000", std::nullopt},
      {"1622574000s", std::nullopt},
      {"-", std::nullopt},
      {"2021-06-01 12:00:00", std::nullopt},
      {"2021-02-30T12:00:00Z", std::nullopt},
      {"yesterday", std::nullopt},
  };
  for (const auto& c : cases) {
    // No row expects -42, so a parse that reports success without storing a result fails the
    // comparison below.
    std::int64_t seconds = -42;
    const platform::errors::Error err = ParseFixedTime(c.text, &seconds);
    // Tests presence, not value: the rows that want 0 take this branch too.
    if (c.want) {
      EXPECT_FALSE(err) << c.text << ": " << err.Message();
      EXPECT_EQ(seconds, *c.want) << c.text;
    } else {
      ASSERT_TRUE(err) << c.text;
      // The text is pasted in unescaped, so a refused row must hold no character that the message
      // would escape; such characters belong in RefusedValuesAreQuoted.
      EXPECT_EQ(err.Message(), std::string("varnlet: VARNLET_TIME=\"") + c.text +
                                   "\" is neither an RFC 3339 date-time "
                                   "(2021-06-01T12:00:00-07:00) nor whole seconds since the "
                                   "epoch (1622574000)");
    }
  }
}

// A line feed and a double quote must come out as backslash escapes, which keeps the message on
// one line.
TEST(FixedTimeTest, RefusedValuesAreQuoted) {
  std::int64_t seconds = 0;
  EXPECT_EQ(ParseFixedTime("a\nb\"", &seconds).Message(),
            "varnlet: VARNLET_TIME=\"a\\nb\\\"\" is neither an RFC 3339 date-time "
            "(2021-06-01T12:00:00-07:00) nor whole seconds since the epoch (1622574000)");
}

}  // namespace
}  // namespace tools::varnlet
