/*
 * Checks ParseFloat and FormatFloat against tables of exact values, then sends the formatted texts
 * of the second table back through the parser. Doubles are compared for equality, not closeness,
 * because the parser must return the nearest double and the formatter must lose nothing. Equality
 * cannot tell -0 from 0, so the sign bit is checked separately.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "orchard/platform/strconv/strconv.h"

namespace orchard::platform::strconv {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ParseFloatTest, Grammar) {
  struct Case {
    std::string_view in;
    double want;
    const char* reason;  // nullptr: accepted
  };
  // 4.9e-324 is rounded to the smallest subnormal double, whereas 1e-400 is nonzero but too small
  // for any double and is refused instead of becoming 0. 0x10 and 1_000 are stopped by the
  // parser's own grammar check, before the conversion runs.
  const Case cases[] = {
      {"0", 0, nullptr},
      {"1.5", 1.5, nullptr},
      {"+1.5", 1.5, nullptr},
      {"-0.25", -0.25, nullptr},
      {".5", 0.5, nullptr},
      {"5.", 5, nullptr},
      {"007", 7, nullptr},  // decimal: a leading 0 is no base prefix
      {"1e3", 1000, nullptr},
      {"1E+3", 1000, nullptr},
      {"2.5e-3", 0.0025, nullptr},
      {"0.1", 0.1, nullptr},
      {"1.7976931348623157e308", std::numeric_limits<double>::max(), nullptr},
      {"4.9e-324", std::numeric_limits<double>::denorm_min(), nullptr},
      {"inf", kInf, nullptr},
      {"-Infinity", -kInf, nullptr},
      {"+INF", kInf, nullptr},
      {"", 0, "invalid syntax"},
      {"-", 0, "invalid syntax"},
      {".", 0, "invalid syntax"},
      {"e3", 0, "invalid syntax"},
      {"1e", 0, "invalid syntax"},
      {"1e+", 0, "invalid syntax"},
      {"1.2.3", 0, "invalid syntax"},
      {"1_000", 0, "invalid syntax"},
      {"0x10", 0, "invalid syntax"},
      {" 1", 0, "invalid syntax"},
      {"1 ", 0, "invalid syntax"},
      {"--1", 0, "invalid syntax"},
      {"NaN", 0, "invalid syntax"},
      {"nan", 0, "invalid syntax"},
      {"infinit", 0, "invalid syntax"},
      {"1,5", 0, "invalid syntax"},
      {"1e400", 0, "value out of range"},
      {"-1.8e308", 0, "value out of range"},
      {"1e-400", 0, "value out of range"},
  };
  for (const Case& c : cases) {
    // No row wants 42, so the output must be written even when the text is refused.
    double got = 42;
    const errors::Error err = ParseFloat(c.in, &got);
    EXPECT_EQ(got, c.want) << '"' << c.in << '"';
    if (c.reason == nullptr) {
      EXPECT_FALSE(err) << '"' << c.in << "\": " << err.Message();
    } else {
      EXPECT_EQ(err.Message(),
                "strconv.ParseFloat: parsing \"" + std::string(c.in) + "\": " + c.reason);
    }
  }
}

// The parser strips the sign, converts 0 and then negates the result, which gives -0.0;
// subtracting from zero instead would lose the sign.
TEST(ParseFloatTest, NegativeZeroKeepsItsSign) {
  double got = 0;
  ASSERT_FALSE(ParseFloat("-0", &got));
  EXPECT_TRUE(std::signbit(got));
}

// Every formatted value reads back as exactly the same double.
TEST(FormatFloatTest, ShortestTextThatReadsBack) {
  struct Case {
    double value;
    const char* text;
  };
  // The shorter of plain and exponent form is wanted: 100 beats 1e+02, but 1e-07 beats 0.0000001.
  const Case cases[] = {
      {0, "0"},
      {-0.0, "-0"},
      {0.5, "0.5"},
      {0.1, "0.1"},
      {100, "100"},
      {1e21, "1e+21"},
      {1e-7, "1e-07"},
      {1.0 / 3, "0.3333333333333333"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {kInf, "inf"},
      {-kInf, "-inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFloat(c.value), c.text);
    double back = 42;
    ASSERT_FALSE(ParseFloat(FormatFloat(c.value), &back)) << c.text;
    EXPECT_EQ(back, c.value) << c.text;
    EXPECT_EQ(std::signbit(back), std::signbit(c.value)) << c.text;
  }
  // NaN stands outside the table because it equals nothing, itself included, and ParseFloat
  // refuses its text.
  EXPECT_EQ(FormatFloat(std::nan("")), "NaN");
}

}  // namespace
}  // namespace orchard::platform::strconv
