/*
 * Checks the encoder's exact output, its error messages and the names it accepts. Misuse runs
 * through a table in which each case gets a fresh encoder. Both the message and the text are
 * compared, since an error stops further writing but keeps what was written before it.
 */
#include <gtest/gtest.h>

#include <string>

#include "orchard/platform/xml/xml.h"

namespace orchard::platform::xml {
namespace {

TEST(EncoderTest, NestedElementsAreCompactAndEmptyOnesKeepBothTags) {
  Encoder e;
  e.Start("AllFlags");
  e.Element("program", "a<b");
  e.Element("usage", "");
  e.Start("flag");
  e.Element("name", "x");
  // End takes no name: this call closes flag, the innermost open element, and the next closes
  // AllFlags.
  e.End();
  e.End();
  EXPECT_FALSE(e.Finish());
  EXPECT_EQ(e.Str(),
            "<AllFlags><program>a&lt;b</program><usage></usage>"
            "<flag><name>x</name></flag></AllFlags>");
}

TEST(EncoderTest, MisuseIsReportedAndStopsWriting) {
  struct Case {
    const char* what;
    void (*run)(Encoder&);
    const char* want_error;
    const char* want_text;
  };
  const Case cases[] = {
      {"empty name", [](Encoder& e) { e.Element("", "x"); }, "xml: invalid element name \"\"", ""},
      {"name with a blank", [](Encoder& e) { e.Start("a b"); }, "xml: invalid element name \"a b\"",
       ""},
      {"name starting with a digit", [](Encoder& e) { e.Start("1a"); },
       "xml: invalid element name \"1a\"", ""},
      {"name with markup", [](Encoder& e) { e.Start("a><script"); },
       "xml: invalid element name \"a><script\"", ""},
      {"end without start", [](Encoder& e) { e.End(); }, "xml: end of element without a start", ""},
      {"element left open",
       [](Encoder& e) {
         e.Start("a");
         // This element closes itself, so Finish finds only "a" open. It reports that and adds no
         // closing tag to the text.
         e.Element("b", "");
       },
       "xml: element <a> not closed", "<a><b></b>"},
      {"first error wins, nothing after it is written",
       [](Encoder& e) {
         e.Element("ok", "1");
         // "ok" is already closed, so this End fails with nothing open, and the valid element
         // after it is dropped.
         e.End();
         e.Element("late", "2");
       },
       "xml: end of element without a start", "<ok>1</ok>"},
  };
  for (const Case& c : cases) {
    Encoder e;
    c.run(e);
    errors::Error err = e.Finish();
    ASSERT_TRUE(err) << c.what;
    EXPECT_EQ(err.Message(), c.want_error) << c.what;
    EXPECT_EQ(e.Str(), c.want_text) << c.what;
  }
}

TEST(EncoderTest, ValidNames) {
  for (const char* name : {"a", "A", "_", ":", "a-b.c_d:e9", "AllFlags"}) {
    EXPECT_TRUE(IsValidName(name)) << name;
  }
  // The last name is a valid UTF-8 letter, refused because only ASCII is accepted.
  for (const char* name : {"", "-a", ".a", "9", "a b", "a<", "a&", "\xC3\xA9"}) {
    EXPECT_FALSE(IsValidName(name)) << name;
  }
}

}  // namespace
}  // namespace orchard::platform::xml
