#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "orchard/base/demangle/demangle.h"
#include "orchard/base/demangle/internal/hexdigits.h"

namespace orchard::base::demangle {
namespace {

using std::string_literals::operator""s;

struct HexCase {
  std::string_view digits;
  std::optional<std::int32_t> want;
};

TEST(HexDigitsToRuneTest, SignCaseAndRange) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const HexCase cases[] = {
      {"2f", 0x2f},
      {"2F", 0x2f},
      {"00e9", 0xe9},
      {"AbCd", 0xabcd},
      {"+7f", 0x7f},
      {"-1", -1},
      {"-0", 0},
      {"0000000000000001", 1},  // leading zeros do not count against the range
      {"7fffffff", kMax},
      {"-80000000", kMin},
      {"80000000", std::nullopt},
      {"+80000000", std::nullopt},
      {"-80000001", std::nullopt},
      {"ffffffff", std::nullopt},
      {"10000000000000000", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"--1", std::nullopt},
      {"1+", std::nullopt},
      {"q1", std::nullopt},
      {"1g", std::nullopt},
      {"0x1f", std::nullopt},
      {"1_0", std::nullopt},
      {" 1", std::nullopt},
  };
  for (const HexCase& c : cases) {
    EXPECT_EQ(internal::HexDigitsToRune(c.digits), c.want) << '"' << c.digits << '"';
  }
}

struct DecodeCase {
  std::string input;
  std::string want;
};

TEST(NewDemangleTest, DecodesEscapes) {
  const DecodeCase cases[] = {
      {"orchard..z2fbase..z2fflag.Parse", "orchard/base/flag.Parse"},
      {"orchard..z2fbase..z2Fflag.F", "orchard/base/flag.F"},  // digits of either case
      {"a..u00e9b", "a\u00e9b"},
      {"a..U0001f600b", "a\U0001F600b"},
      {"..z2f", "/"},     // exactly room for the digits at the end
      {"..z00", "\0"s},   // U+0000 is a scalar value like any other
      {"..z+1", "\x01"},  // a sign takes the place of a digit
      {"...z2f", "./"},   // the first dot starts no escape, the second does
      {"a..z2f..z2f", "a//"},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(NewDemangle(c.input), c.want) << c.input;
  }
}

TEST(NewDemangleTest, CopiesWhatStartsNoEscape) {
  const DecodeCase cases[] = {
      {"", ""},
      {"main.main", "main.main"},
      {"a..b", "a..b"},
      {"..", ".."},
      {"a..", "a.."},
      // Escape letters are case-sensitive.
      {"a..Z2f", "a..Z2f"},
      {"a..x2f", "a..x2f"},
      // Truncated escapes at the end are copied literally.
      {"orchard..z2fflag..z2", "orchard/flag..z2"},
      {"a..z", "a..z"},
      {"a..u00e", "a..u00e"},
      {"a..U0001f60", "a..U0001f60"},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(NewDemangle(c.input), c.want) << c.input;
  }
}

TEST(NewDemangleTest, NonScalarValuesBecomeReplacementChar) {
  const DecodeCase cases[] = {
      {"a..z-1b", "a\uFFFDb"},       {"a..U-0000001b", "a\uFFFDb"},   {"a..U-8000000", "a\uFFFD"},
      {"a..ud800b", "a\uFFFDb"},     {"a..uDFFFb", "a\uFFFDb"},       {"a..U00110000b", "a\uFFFDb"},
      {"a..U7fffffffb", "a\uFFFDb"}, {"a..U0010ffff", "a\U0010FFFF"},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(NewDemangle(c.input), c.want) << c.input;
  }
}

TEST(NewDemangleTest, UnreadableOrFffdEscapeReturnsInputUnchanged) {
  // An earlier, valid escape is left undecoded too.
  const std::string inputs[] = {
      "orchard..z2fbase..zq1flag.F",   "orchard..z2fbase..z+-flag.F",
      "orchard..z2fbase..ufffd.F",     "orchard..z2fbase..uFFFD.F",
      "orchard..z2fbase..U0000fffd.F", "orchard..z2fbase..U+000fffd.F",
      "orchard..z2fbase..U80000000.F",  // outside the signed 32-bit range
      "orchard..z2fbase..UFFFFFFFF.F",
  };
  for (const std::string& input : inputs) {
    EXPECT_EQ(NewDemangle(input), input);
  }
}

TEST(NewDemangleTest, HighBytesBecomeTwoByteUtf8) {
  const DecodeCase cases[] = {
      {"\x80", "\xC2\x80"},
      {"\xFF", "\xC3\xBF"},
      // Each byte of an already encoded character is widened on its own.
      {"a\xC3\xA9..z2f", "a\xC3\x83\xC2\xA9/"},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(NewDemangle(c.input), c.want) << c.input;
  }
}

}  // namespace
}  // namespace orchard::base::demangle
