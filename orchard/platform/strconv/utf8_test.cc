/*
 * Checks decoding, encoding, whole-text validation and hex digits against fixed expectations. A
 * table pins decoding at the first and last code points of the sequence lengths and at the byte
 * patterns that must be refused. The encoder then runs over every scalar value and its bytes go
 * back through the decoder, so a fault in either breaks the round trip.
 */
#include "orchard/platform/strconv/utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace orchard::platform::strconv {
namespace {

TEST(DecodeRuneTest, StrictDecoding) {
  struct Case {
    std::string_view text;
    char32_t code;
    std::size_t size;  // 0: refused
  };
  // The NUL row gives its length explicitly: a string_view made from the bare literal would stop
  // at the NUL and come out empty.
  const Case cases[] = {
      {"", 0, 0},
      {"a", U'a', 1},
      {std::string_view("\0x", 2), 0, 1},
      {"\x7F", 0x7F, 1},
      {"\xC2\x80", 0x80, 2},
      {"\xC3\xA9z", 0xE9, 2},  // only the first character
      {"\xDF\xBF", 0x7FF, 2},
      {"\xE0\xA0\x80", 0x800, 3},
      {"\xED\x9F\xBF", 0xD7FF, 3},
      {"\xEE\x80\x80", 0xE000, 3},
      {"\xEF\xBF\xBF", 0xFFFF, 3},
      {"\xF0\x90\x80\x80", 0x10000, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      // Refused: stray continuation bytes, overlong forms, surrogates,
      // values past U+10FFFF, bytes that never start a sequence, truncated
      // and interrupted sequences.
      {"\x80", 0, 0},
      {"\xBF", 0, 0},
      {"\xC0\x80", 0, 0},
      {"\xC1\xBF", 0, 0},
      {"\xE0\x9F\xBF", 0, 0},
      {"\xF0\x8F\xBF\xBF", 0, 0},
      {"\xED\xA0\x80", 0, 0},
      {"\xED\xBF\xBF", 0, 0},
      {"\xF4\x90\x80\x80", 0, 0},
      {"\xF5\x80\x80\x80", 0, 0},
      {"\xFF", 0, 0},
      {"\xC3", 0, 0},
      {"\xE2\x82", 0, 0},
      {"\xF0\x9F\x98", 0, 0},
      {"\xE2\x28\xA1", 0, 0},
      {"\xF0\x9F\x28\x80", 0, 0},
      {"\xF0\x9F\x98\x28", 0, 0},
  };
  for (const Case& c : cases) {
    const DecodedRune got = DecodeRune(c.text);
    EXPECT_EQ(got.size, c.size) << ::testing::PrintToString(std::string(c.text));
    // For refused rows this also pins the code to 0. E2 28 A1, for one, fails on its second byte,
    // 28 being below 80, and no partial value may come back.
    EXPECT_EQ(static_cast<std::uint32_t>(got.code), static_cast<std::uint32_t>(c.code))
        << ::testing::PrintToString(std::string(c.text));
  }
}

// Every scalar value encodes to the bytes that decode back to it, in the
// shortest form; and a text is valid exactly when each of its characters
// decodes.
TEST(EncodeRuneTest, EveryScalarValueRoundTrips) {
  for (char32_t code = 0; code <= 0x10FFFF; ++code) {
    // Surrogates break EncodeRune's precondition, and DecodeRune would refuse the three bytes made
    // from them.
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    char bytes[kMaxRuneSize];
    const std::size_t size = EncodeRune(code, bytes);
    const std::size_t shortest = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    ASSERT_EQ(size, shortest) << static_cast<unsigned>(code);
    const DecodedRune back = DecodeRune(std::string_view(bytes, size));
    ASSERT_EQ(back.code, code);
    ASSERT_EQ(back.size, size);
  }
}

TEST(IsValidUtf8Test, TakesWhatDecodeRuneTakes) {
  for (const std::string_view good : {"", "plain", "\xc3\xa9 \xe2\x80\xa8 \xf4\x8f\xbf\xbf"}) {
    EXPECT_TRUE(IsValidUtf8(good)) << good;
  }
  for (const std::string_view bad :
       {"\xff", "a\xc3", "\xed\xa0\x80", "\xc0\xaf", "\xf4\x90\x80\x80", "ok\x80"}) {
    EXPECT_FALSE(IsValidUtf8(bad)) << bad;
  }
}

TEST(HexDigitValueTest, EveryByte) {
  for (int b = 0; b < 256; ++b) {
    // Where char is signed, values from 128 up become negative here, and they too must give -1.
    const char c = static_cast<char>(b);
    int want = -1;
    if (b >= '0' && b <= '9') want = b - '0';
    if (b >= 'a' && b <= 'f') want = b - 'a' + 10;
    if (b >= 'A' && b <= 'F') want = b - 'A' + 10;
    EXPECT_EQ(HexDigitValue(c), want) << b;
  }
  // Compiles only while the function stays usable in constant expressions.
  static_assert(HexDigitValue('f') == 15 && HexDigitValue('g') == -1);
}

}  // namespace
}  // namespace orchard::platform::strconv
