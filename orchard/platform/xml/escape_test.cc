/*
 * Checks that markup characters, quotes, tabs and line ends become references, and that whatever
 * XML cannot carry becomes U+FFFD. A table covers the edges of the character ranges and the forms
 * of malformed UTF-8. A loop then tries all 65536 byte pairs without listing expected outputs, by
 * testing properties of the result and escaping it a second time.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "orchard/platform/xml/xml.h"

namespace orchard::platform::xml {
namespace {

std::string Escape(std::string_view text) {
  std::string out;
  AppendEscapedText(out, text);
  return out;
}

const std::string kFFFD = "\xEF\xBF\xBD";

struct EscapeCase {
  const char* what;
  std::string in;
  std::string want;
};

TEST(EscapeTextTest, Table) {
  // In the truncated row E2 82 z, decoding fails at E2 and one byte is skipped, then 82 fails by
  // itself, and z passes: two replacements, not one for the whole sequence.
  const EscapeCase cases[] = {
      {"empty", "", ""},
      {"plain ASCII", "abc XYZ 019 ~", "abc XYZ 019 ~"},
      {"markup characters", "a&b<c>d", "a&amp;b&lt;c&gt;d"},
      {"quotes", "\"'\"", "&#34;&#39;&#34;"},
      {"tab, line feed, carriage return", "\t\n\r", "&#x9;&#xA;&#xD;"},
      {"an escape in the input is escaped again", "&amp;", "&amp;amp;"},
      {"NUL", std::string("a\0b", 3), "a" + kFFFD + "b"},
      {"other C0 controls", "\x01\x08\x0B\x0C\x0E\x1F",
       kFFFD + kFFFD + kFFFD + kFFFD + kFFFD + kFFFD},
      {"space and DEL are allowed", " \x7F", " \x7F"},
      {"C1 control U+0085 is allowed", "\xC2\x85", "\xC2\x85"},
      {"two-byte letter", "\xC3\xA9", "\xC3\xA9"},
      {"U+D7FF, last before surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
      {"U+E000, first after surrogates", "\xEE\x80\x80", "\xEE\x80\x80"},
      {"U+FFFD itself is kept", kFFFD, kFFFD},
      {"U+FFFE is not a Char", "\xEF\xBF\xBE", kFFFD},
      {"U+FFFF is not a Char", "\xEF\xBF\xBF", kFFFD},
      {"U+10000", "\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      // One replacement for every byte that is not part of a well-formed
      // sequence.
      {"lone continuation byte", "a\x80z", "a" + kFFFD + "z"},
      {"lead byte at the end", "a\xC3", "a" + kFFFD},
      {"truncated three-byte sequence", "\xE2\x82z", kFFFD + kFFFD + "z"},
      {"overlong NUL", "\xC0\x80", kFFFD + kFFFD},
      {"overlong three-byte form", "\xE0\x80\xAF", kFFFD + kFFFD + kFFFD},
      {"encoded surrogate U+D800", "\xED\xA0\x80", kFFFD + kFFFD + kFFFD},
      {"past U+10FFFF", "\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},
      {"bytes F5 to FF never start a sequence", "\xF5\xFF", kFFFD + kFFFD},
      {"valid after invalid", "\xFF\xC3\xA9<", kFFFD + "\xC3\xA9&lt;"},
  };
  for (const EscapeCase& c : cases) {
    EXPECT_EQ(Escape(c.in), c.want) << c.what;
  }
}

TEST(EscapeTextTest, AppendsToWhatIsThere) {
  std::string out = "<x>";
  AppendEscapedText(out, "&");
  EXPECT_EQ(out, "<x>&amp;");
}

// Every byte string, escaped, holds no raw markup character and is valid
// UTF-8 made only of XML characters.
TEST(EscapeTextTest, EveryByteAloneAndInPairsGivesCleanText) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      // Braces make a string of these two characters; parentheses would take the first as a repeat
      // count.
      std::string in{static_cast<char>(a), static_cast<char>(b)};
      std::string out = Escape(in);
      // The ampersand is not searched for, as the escapes themselves contain it.
      ASSERT_EQ(out.find_first_of("<>\"'\t\n\r"), std::string::npos) << a << " " << b;
      // Had the first pass left malformed bytes or a forbidden character in place, this pass would
      // turn them into U+FFFD and the comparison below would fail.
      std::string again = Escape(out);
      // Escaping clean text again only doubles its ampersands.
      std::string expected;
      // For the input "<", out holds "&lt;" and the second pass must give "&amp;lt;".
      for (char ch : out) expected += ch == '&' ? std::string("&amp;") : std::string(1, ch);
      ASSERT_EQ(again, expected) << a << " " << b;
    }
  }
}

}  // namespace
}  // namespace orchard::platform::xml
