/*
 * Checks the integer and boolean parsers by tables that give, for each text, both the stored value
 * and the error. The stored value matters for refused texts too: 0 after a syntax error, the
 * nearest limit after a range error, false for a boolean. ParseInt and ParseUint share one
 * grammar, so the signed table covers it in depth and the unsigned one leans on the range.
 * Separate tests check that messages escape the input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "orchard/platform/strconv/strconv.h"

namespace orchard::platform::strconv {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

enum class Want { kOK, kSyntax, kRange };

// The field want is what must be stored whatever the outcome, so a range error row holds a limit
// and not 0.
struct IntCase {
  std::string_view in;
  std::int64_t want;
  Want outcome;
};

// A leading 0 selects octal and is itself a digit, so 017 is 1 * 8 + 7 = 15, 0_7 has its
// underscore between two digits, and 08 is refused. Two paths lead to a range error:
// 18446744073709551615 still fits the unsigned accumulator and is refused by the comparison with
// the signed bound, while 18446744073709551616 overflows during reading. Both must store the same
// limit.
const IntCase kIntCases[] = {
    // Accepted.
    {"0", 0, Want::kOK},
    {"-0", 0, Want::kOK},
    {"00", 0, Want::kOK},
    {"7", 7, Want::kOK},
    {"+5", 5, Want::kOK},
    {"-12", -12, Want::kOK},
    {"1_000", 1000, Want::kOK},
    {"1_2_3", 123, Want::kOK},
    {"0x1F", 31, Want::kOK},
    {"0X1f", 31, Want::kOK},
    {"0x_1F", 31, Want::kOK},
    {"0x1_f", 31, Want::kOK},
    {"-0x10", -16, Want::kOK},
    {"0o17", 15, Want::kOK},
    {"0O17", 15, Want::kOK},
    {"0o_7", 7, Want::kOK},
    {"017", 15, Want::kOK},
    {"0_7", 7, Want::kOK},
    {"-017", -15, Want::kOK},
    {"0b101", 5, Want::kOK},
    {"0B101", 5, Want::kOK},
    {"0b_1", 1, Want::kOK},
    {"9223372036854775807", kMax, Want::kOK},
    {"-9223372036854775808", kMin, Want::kOK},
    {"0x7fffffffffffffff", kMax, Want::kOK},
    {"-0x8000000000000000", kMin, Want::kOK},
    {"-0b1000000000000000000000000000000000000000000000000000000000000000", kMin, Want::kOK},
    // Syntax errors store 0.
    {"", 0, Want::kSyntax},
    {"-", 0, Want::kSyntax},
    {"+", 0, Want::kSyntax},
    {"0x", 0, Want::kSyntax},  // too short for a prefix: octal with the digit x
    {"0b", 0, Want::kSyntax},
    {"0o", 0, Want::kSyntax},
    {"-0x", 0, Want::kSyntax},
    {"0x_", 0, Want::kSyntax},
    {"08", 0, Want::kSyntax},
    {"0b2", 0, Want::kSyntax},
    {"0o8", 0, Want::kSyntax},
    {"0x1g", 0, Want::kSyntax},
    {"12a", 0, Want::kSyntax},
    {"_1", 0, Want::kSyntax},
    {"1_", 0, Want::kSyntax},
    {"1__0", 0, Want::kSyntax},
    {"-_1", 0, Want::kSyntax},
    {"0x1__f", 0, Want::kSyntax},
    {"0__7", 0, Want::kSyntax},
    {"1e3", 0, Want::kSyntax},
    {" 1", 0, Want::kSyntax},
    {"1 ", 0, Want::kSyntax},
    {"+-1", 0, Want::kSyntax},
    {"--1", 0, Want::kSyntax},
    {"abc", 0, Want::kSyntax},
    {"1x99999999999999999999", 0, Want::kSyntax},  // the syntax error comes first
    // Range errors store the nearest limit.
    {"9223372036854775808", kMax, Want::kRange},
    {"-9223372036854775809", kMin, Want::kRange},
    {"+9223372036854775808", kMax, Want::kRange},
    {"18446744073709551615", kMax, Want::kRange},
    {"18446744073709551616", kMax, Want::kRange},
    {"-18446744073709551616", kMin, Want::kRange},
    {"0xffffffffffffffff", kMax, Want::kRange},
    {"-0x8000000000000001", kMin, Want::kRange},
    {"99999999999999999999x", kMax, Want::kRange},  // the range error comes first
    {"99999999999999999999_", kMax, Want::kRange},  // underscores are judged after the digits
    {"-99999999999999999999z", kMin, Want::kRange},
};

TEST(ParseIntTest, Grammar) {
  for (const IntCase& c : kIntCases) {
    std::int64_t got = 42;  // every outcome must overwrite it
    const errors::Error err = ParseInt(c.in, &got);
    EXPECT_EQ(got, c.want) << '"' << c.in << '"';
    switch (c.outcome) {
      case Want::kOK:
        EXPECT_FALSE(err) << '"' << c.in << "\": " << err.Message();
        break;
      case Want::kSyntax:
        // The input is set between bare quotes, which matches Quote only because no row holds a
        // character that needs escaping. Such inputs go in the test below, with their escapes
        // written out.
        EXPECT_EQ(err.Message(),
                  "strconv.ParseInt: parsing \"" + std::string(c.in) + "\": invalid syntax");
        break;
      case Want::kRange:
        EXPECT_EQ(err.Message(),
                  "strconv.ParseInt: parsing \"" + std::string(c.in) + "\": value out of range");
        break;
    }
  }
}

// The parser strips the sign from its own view of the text, so the message must still show the
// minus of the second input.
TEST(ParseIntTest, ErrorQuotesTheWholeInput) {
  std::int64_t got = 0;
  EXPECT_EQ(ParseInt("\t1\"", &got).Message(),
            R"(strconv.ParseInt: parsing "\t1\"": invalid syntax)");
  EXPECT_EQ(ParseInt("-9\xff", &got).Message(),
            R"(strconv.ParseInt: parsing "-9\xff": invalid syntax)");
}

// ParseUint reads the integer grammar of ParseInt; only the range differs.
TEST(ParseUintTest, Grammar) {
  constexpr std::uint64_t kUMax = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::string_view in;
    std::uint64_t want;
    const char* reason;  // nullptr: accepted
  };
  // The largest magnitude allowed after a minus sign is 0 here, so -0 passes and -1 is out of
  // range with the lower limit, 0, stored. -18446744073709551616 overflows while being read, yet
  // must also give 0 and not kUMax, since the sign is known by then. -x is a syntax error because
  // reading fails before the range is compared.
  const Case cases[] = {
      {"0", 0, nullptr},
      {"-0", 0, nullptr},  // zero, not negative
      {"+5", 5, nullptr},
      {"1_000", 1000, nullptr},
      {"0x_1F", 31, nullptr},
      {"017", 15, nullptr},
      {"0b101", 5, nullptr},
      {"9223372036854775808", std::uint64_t{1} << 63, nullptr},
      {"18446744073709551615", kUMax, nullptr},
      {"0xffffffffffffffff", kUMax, nullptr},
      {"", 0, "invalid syntax"},
      {"-", 0, "invalid syntax"},
      {"0x", 0, "invalid syntax"},
      {"08", 0, "invalid syntax"},
      {"1__0", 0, "invalid syntax"},
      {"1e3", 0, "invalid syntax"},
      {"-x", 0, "invalid syntax"},
      {"18446744073709551616", kUMax, "value out of range"},
      {"0x1_0000_0000_0000_0000", kUMax, "value out of range"},
      {"-1", 0, "value out of range"},
      {"-18446744073709551616", 0, "value out of range"},
  };
  for (const Case& c : cases) {
    std::uint64_t got = 42;  // every outcome must overwrite it
    const errors::Error err = ParseUint(c.in, &got);
    EXPECT_EQ(got, c.want) << '"' << c.in << '"';
    if (c.reason == nullptr) {
      EXPECT_FALSE(err) << '"' << c.in << "\": " << err.Message();
    } else {
      EXPECT_EQ(err.Message(),
                "strconv.ParseUint: parsing \"" + std::string(c.in) + "\": " + c.reason);
    }
  }
}

// The field ok is kept apart from want because false is stored both for an accepted false and for
// a refused text.
struct BoolCase {
  std::string_view in;
  bool want;
  bool ok;
};

// Case counts by whole spellings: True and TRUE are listed by the parser, tRUE and TRue are not.
// 01 is refused because the text is compared, not read as a number.
const BoolCase kBoolCases[] = {
    {"1", true, true},      {"t", true, true},       {"T", true, true},
    {"TRUE", true, true},   {"true", true, true},    {"True", true, true},
    {"0", false, true},     {"f", false, true},      {"F", false, true},
    {"FALSE", false, true}, {"false", false, true},  {"False", false, true},
    {"tRUE", false, false}, {"TRue", false, false},  {"fALSE", false, false},
    {"yes", false, false},  {"on", false, false},    {"", false, false},
    {"2", false, false},    {" true", false, false}, {"true ", false, false},
    {"01", false, false},
};

TEST(ParseBoolTest, Spellings) {
  for (const BoolCase& c : kBoolCases) {
    for (bool before : {false, true}) {  // the result overwrites whatever was there
      // Starting from false alone, the rows that want false would pass even if nothing were
      // stored.
      bool got = before;
      const errors::Error err = ParseBool(c.in, &got);
      EXPECT_EQ(got, c.want) << '"' << c.in << '"';
      if (c.ok) {
        EXPECT_FALSE(err) << '"' << c.in << '"';
      } else {
        EXPECT_EQ(err.Message(),
                  "strconv.ParseBool: parsing \"" + std::string(c.in) + "\": invalid syntax");
      }
    }
  }
}

TEST(ParseBoolTest, ErrorQuotesTheInput) {
  bool got = true;
  EXPECT_EQ(ParseBool("y\n", &got).Message(),
            R"(strconv.ParseBool: parsing "y\n": invalid syntax)");
}

}  // namespace
}  // namespace orchard::platform::strconv
