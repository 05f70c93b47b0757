/*
 * Checks quoting against exact wanted texts, covering named and numeric escapes, characters that
 * print as they are, and malformed UTF-8. One row type serves both Quote and QuoteIfNeeded, though
 * some names come back from the latter without quotes. HasBlank is checked with two lists, one for
 * each answer.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "orchard/platform/strconv/strconv.h"

namespace orchard::platform::strconv {
namespace {

// The field name labels the row in a failure message. A row with a NUL inside passes its length
// explicitly, since a view made from the bare literal would end at the NUL.
struct QuoteCase {
  std::string_view name;
  std::string_view in;
  std::string_view want;
};

// Inputs are written with escapes so that every byte is visible; the wanted
// forms are raw literals, exactly as Quote must print them.
const QuoteCase kQuoteCases[] = {
    {"empty", "", R"("")"},
    {"plain", "abc", R"("abc")"},
    {"space and single quote", "a 'b'", R"("a 'b'")"},
    {"double quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
    {"named control escapes", "\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
    {"NUL", std::string_view("x\0y", 3), R"("x\x00y")"},
    {"other controls", "\x01\x1b\x1f", R"("\x01\x1b\x1f")"},
    {"DEL", "\x7f", R"("\x7f")"},
    {"C1 control U+0085", "\xc2\x85", R"("\u0085")"},
    {"no-break space U+00A0", "\xc2\xa0", R"("\u00a0")"},
    {"zero width space U+200B",
     "a\xe2\x80\x8b"
     "b",
     R"("a\u200bb")"},
    {"line separator U+2028", "\xe2\x80\xa8", R"("\u2028")"},
    {"private use U+E000", "\xee\x80\x80", R"("\ue000")"},
    {"astral format char U+E0001", "\xf3\xa0\x80\x81", R"("\U000e0001")"},
    {"astral private use U+F0000", "\xf3\xb0\x80\x80", R"("\U000f0000")"},
    {"last code point U+10FFFF", "\xf4\x8f\xbf\xbf", R"("\U0010ffff")"},
    {"printable letter", "caf\xc3\xa9", "\"caf\xc3\xa9\""},
    {"printable CJK", "\xe6\x97\xa5\xe6\x9c\xac", "\"\xe6\x97\xa5\xe6\x9c\xac\""},
    {"combining mark", "e\xcc\x81", "\"e\xcc\x81\""},
    {"astral symbol", "\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
    {"encoded replacement char", "\xef\xbf\xbd", "\"\xef\xbf\xbd\""},
    {"invalid byte", "\xff", R"("\xff")"},
    {"lone continuation byte", "a\x80z", R"("a\x80z")"},
    {"overlong two bytes", "\xc0\x80", R"("\xc0\x80")"},
    {"overlong three bytes", "\xe0\x80\xaf", R"("\xe0\x80\xaf")"},
    {"overlong four bytes", "\xf0\x80\x80\xaf", R"("\xf0\x80\x80\xaf")"},
    {"surrogate", "\xed\xa0\x80", R"("\xed\xa0\x80")"},
    {"above U+10FFFF", "\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},
    {"truncated at end", "\xe2\x82", R"("\xe2\x82")"},
    {"truncated before ASCII",
     "\xe2\x82"
     "A",
     R"("\xe2\x82A")"},
    {"truncated before valid char", "\xf0\x9f\xc3\xa9", "\"\\xf0\\x9f\xc3\xa9\""},
};

TEST(QuoteTest, Forms) {
  for (const QuoteCase& c : kQuoteCases) {
    EXPECT_EQ(Quote(c.in), c.want) << c.name;
  }
}

TEST(QuoteTest, AppendQuotedKeepsWhatIsThere) {
  std::string out = "x=";
  AppendQuoted(out, "a\nb");
  EXPECT_EQ(out, R"(x="a\nb")");
}

// A name shows as it is unless that would hide something: emptiness, blank
// edges, or anything Quote escapes.
TEST(QuoteTest, QuoteIfNeeded) {
  // A space inside a name is no reason to quote, only one at an edge. The no-break space after
  // root is caught by its escape, not by the edge check. Some literals are split in two because a
  // hex escape takes every hex digit that follows: \x9b2J would swallow the 2.
  const QuoteCase cases[] = {
      {"plain path", "dir/t.jsonl", "dir/t.jsonl"},
      {"inner space", "my file", "my file"},
      {"printable non-ASCII", "caf\xc3\xa9", "caf\xc3\xa9"},
      {"empty", "", R"("")"},
      {"only a space", " ", R"(" ")"},
      {"leading space", " a", R"(" a")"},
      {"trailing space", "a ", R"("a ")"},
      {"line feed and control", "a\nb\x01", R"("a\nb\x01")"},
      {"tab", "no-such\tcommand", R"("no-such\tcommand")"},
      {"escape sequence", "--output\x1b[31m", R"("--output\x1b[31m")"},
      {"zero width space", "a\xe2\x80\x8b" "b", R"("a\u200bb")"},
      {"C1 control", "a\xc2\x9b" "2J", R"("a\u009b2J")"},
      {"invalid byte", "a\xff", R"("a\xff")"},
      {"double quote", "a\"b", R"("a\"b")"},
      {"backslash", "a\\b", R"("a\\b")"},
      {"carriage return", "te\rxt", R"("te\rxt")"},
      {"NUL", std::string_view("te\0xt", 5), R"("te\x00xt")"},
      {"no-break space", "root\xc2\xa0", R"("root\u00a0")"},
  };
  for (const QuoteCase& c : cases) {
    EXPECT_EQ(QuoteIfNeeded(c.in), c.want) << c.name;
  }
}

TEST(QuoteTest, HasBlank) {
  // The first five texts are found by the ASCII search, the last two, with U+00A0 and U+2003, by
  // their Unicode category.
  for (std::string_view text :
       {"a b", "a\tb", "a\rb", "a\vb", "a\fb", "a\xc2\xa0", "\xe2\x80\x83x"}) {
    // Quoted so that the blank in question can be seen in the failure output.
    EXPECT_TRUE(HasBlank(text)) << Quote(text);
  }
  // Neither a multibyte letter nor a byte that does not decode counts as a blank.
  for (std::string_view text : {"ab", "caf\xc3\xa9", "\xff", ""}) {
    EXPECT_FALSE(HasBlank(text)) << Quote(text);
  }
}

}  // namespace
}  // namespace orchard::platform::strconv
