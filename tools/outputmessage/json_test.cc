#include "tools/outputmessage/json.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>

namespace tools::outputmessage {
namespace {

std::string Quote(std::string_view s) {
  std::string out;
  AppendJSONString(out, s);
  return out;
}

struct EscapeCase {
  const char* what;
  std::string in;
  std::string want;  // without the surrounding quotes
};

TEST(JSONStringTest, Escapes) {
  using namespace std::string_literals;
  const EscapeCase cases[] = {
      {"empty", "", ""},
      {"plain", "An output message: 7.", "An output message: 7."},
      {"quote and backslash", R"(say "a\b")", R"(say \"a\\b\")"},
      {"short escapes", "a\nb\rc\td", R"(a\nb\rc\td)"},
      {"other control bytes", "\x00\x01\b\f\x1b\x1f"s, R"(\u0000\u0001\u0008\u000c\u001b\u001f)"},
      {"HTML characters", "<a href=x>&amp;</a>", R"(\u003ca href=x\u003e\u0026amp;\u003c/a\u003e)"},
      {"DEL unchanged", "\x7f", "\x7f"},
      {"two-byte character", "caf\xc3\xa9", "caf\xc3\xa9"},
      {"three-byte character", "\xe2\x82\xac", "\xe2\x82\xac"},
      {"four-byte character", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"U+FFFD itself unchanged", "\xef\xbf\xbd", "\xef\xbf\xbd"},
      {"last code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
      {"just below the surrogates", "\xed\x9f\xbf", "\xed\x9f\xbf"},
      {"just above the surrogates", "\xee\x80\x80", "\xee\x80\x80"},
      {"line separator",
       "a\xe2\x80\xa8"
       "b",
       R"(a\u2028b)"},
      {"paragraph separator", "\xe2\x80\xa9", R"(\u2029)"},
      {"neighbours of the separators", "\xe2\x80\xa7\xe2\x80\xaa", "\xe2\x80\xa7\xe2\x80\xaa"},
      {"lone continuation byte", "a\x80z", R"(a\ufffdz)"},
      {"byte FF", "\xff", R"(\ufffd)"},
      {"overlong NUL", "\xc0\x80", R"(\ufffd\ufffd)"},
      {"overlong two-byte", "\xc1\xbf", R"(\ufffd\ufffd)"},
      {"overlong three-byte slash", "\xe0\x80\xaf", R"(\ufffd\ufffd\ufffd)"},
      {"overlong four-byte", "\xf0\x8f\xbf\xbf", R"(\ufffd\ufffd\ufffd\ufffd)"},
      {"surrogate D800", "\xed\xa0\x80", R"(\ufffd\ufffd\ufffd)"},
      {"surrogate DFFF", "\xed\xbf\xbf", R"(\ufffd\ufffd\ufffd)"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", R"(\ufffd\ufffd\ufffd\ufffd)"},
      {"lead byte F5", "\xf5\x80\x80\x80", R"(\ufffd\ufffd\ufffd\ufffd)"},
      {"truncated at the end", "a\xe2\x82", R"(a\ufffd\ufffd)"},
      {"truncated before ASCII", "\xe2\x82<", R"(\ufffd\ufffd\u003c)"},
      {"truncated four-byte", "\xf0\x9f\x98", R"(\ufffd\ufffd\ufffd)"},
      {"valid after invalid", "\xff\xc3\xa9", "\\ufffd\xc3\xa9"},
      {"lead byte eats no valid character", "\xc3\xe2\x82\xac", "\\ufffd\xe2\x82\xac"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Quote(c.in), "\"" + c.want + "\"") << c.what;
    // The measured room holds the string and is never past the worst case.
    EXPECT_GE(JSONStringRoom(c.in), c.want.size() + 2) << c.what;
    EXPECT_LE(JSONStringRoom(c.in), MaxJSONStringSize(c.in.size())) << c.what;
  }
}

// A text with nothing to escape is measured at its exact size, whatever its
// length (the scan goes sixteen bytes at a time), so a large one needs no
// room past its own.
TEST(JSONStringTest, RoomOfAPlainTextIsExact) {
  for (const std::size_t size : {0U, 1U, 7U, 8U, 15U, 16U, 17U, 100U, 4097U}) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
    EXPECT_EQ(JSONStringRoom(text), size + 2) << size;
    text += '"';
    EXPECT_EQ(JSONStringRoom(text), size + 1 + 2 + 5) << size;
  }
}

TEST(JSONStringTest, AppendsToWhatIsThere) {
  std::string out = "[";
  AppendJSONString(out, "a");
  out += ',';
  AppendJSONString(out, "b");
  out += ']';
  EXPECT_EQ(out, R"(["a","b"])");
}

// The expected text worked out with an independent UTF-8 decoder.
std::string ExpectedQuote(std::string_view s) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < s.size()) {
    utf8proc_int32_t c;
    const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                                    static_cast<utf8proc_ssize_t>(s.size() - i), &c);
    if (n <= 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    const std::string_view seq = s.substr(i, static_cast<std::size_t>(n));
    i += static_cast<std::size_t>(n);
    char esc[8];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x2028 || c == 0x2029) {
      std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
      out += esc;
    } else {
      out += seq;
    }
  }
  return out + "\"";
}

// Every string of up to four bytes over an alphabet of boundary bytes: the
// edges of the ASCII escapes and of every UTF-8 lead and continuation range.
TEST(JSONStringTest, AgreesWithAnIndependentDecoder) {
  const unsigned char alphabet[] = {0x00, 0x0A, 0x1F, 0x22, 0x3C, 0x41, 0x5C, 0x7F, 0x80,
                                    0x8F, 0x90, 0x9F, 0xA0, 0xA8, 0xA9, 0xBF, 0xC0, 0xC2,
                                    0xE0, 0xE2, 0xED, 0xF0, 0xF4, 0xF5, 0xFF};
  std::string s;
  const auto visit = [&](auto&& self, int depth) -> void {
    ASSERT_EQ(Quote(s), ExpectedQuote(s)) << testing::PrintToString(s);
    if (depth == 4) return;
    for (unsigned char b : alphabet) {
      s.push_back(static_cast<char>(b));
      self(self, depth + 1);
      s.pop_back();
      if (testing::Test::HasFatalFailure()) return;
    }
  };
  visit(visit, 0);
}

// Long texts are scanned a word at a time: every byte value, at every
// position of a text longer than two words, must still be found.
TEST(JSONStringTest, FindsEveryByteAtEveryPosition) {
  const std::string plain = "An output message: 1234.";
  for (int b = 0; b < 256; ++b) {
    for (std::size_t at = 0; at < plain.size(); ++at) {
      std::string s = plain;
      s[at] = static_cast<char>(b);
      ASSERT_EQ(Quote(s), ExpectedQuote(s)) << "byte " << b << " at " << at;
    }
  }
}

// Texts are scanned sixteen bytes at a time, their last bytes in a window
// that overlaps what was already looked at, and texts of eight to fifteen
// bytes in one blank-filled word: every byte value at every position of a
// text of each of these shapes must be found.
TEST(JSONStringTest, FindsEveryByteInTextsOfEveryLength) {
  const std::string text = "An output message: 1234. And another one, a little longer.";
  for (const std::size_t size :
       std::initializer_list<std::size_t>{1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 31, 32, 33, 47}) {
    const std::string plain = text.substr(0, size);
    for (int b = 0; b < 256; ++b) {
      for (std::size_t at = 0; at < plain.size(); ++at) {
        std::string s = plain;
        s[at] = static_cast<char>(b);
        ASSERT_EQ(Quote(s), ExpectedQuote(s)) << "byte " << b << " at " << at << " of " << size;
      }
    }
  }
}

TEST(JSONIntTest, Decimal) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0"},
      {7, "7"},
      {-7, "-7"},
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const auto& [v, want] : cases) {
    char digits[kMaxJSONIntSize];
    EXPECT_EQ(std::string(digits, PutJSONInt(digits, v)), want);
  }
}

}  // namespace
}  // namespace tools::outputmessage
