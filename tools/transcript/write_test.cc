// The transcript writer: the text of each step, and writes that the parser
// reads back byte for byte.
#include "tools/transcript/write.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "tools/transcript/transcript.h"

namespace tools::transcript {
namespace {

TEST(TranscriptWriteTest, StepTexts) {
  struct Case {
    std::string got;
    std::string want;
  };
  const auto text = [](auto append) {
    std::string out;
    append(out);
    return out;
  };
  const Case cases[] = {
      {text([](std::string& o) { AppendWrite(o, 1, "a \"bc\"\n"); }), "{\"out\":\"a \\\"bc\\\"\\n\"}\n"},
      {text([](std::string& o) { AppendWrite(o, 2, "\xc3\xa9"); }), "{\"err\":\"\xc3\xa9\"}\n"},
      {text([](std::string& o) { AppendWrite(o, 1, "\xff"); }), "{\"out_base64\":\"/w==\"}\n"},
      {text([](std::string& o) { AppendWrite(o, 2, "\xc3"); }), "{\"err_base64\":\"ww==\"}\n"},
      {text([](std::string& o) { AppendWrite(o, 1, "ab\xff"); }), "{\"out_base64\":\"YWL/\"}\n"},
      {text([](std::string& o) { AppendWrite(o, 1, ""); }), "{\"out\":\"\"}\n"},
      {text([](std::string& o) { AppendSleep(o, 20); }), "{\"sleep_ms\":20}\n"},
      {text([](std::string& o) { AppendClose(o, 2); }), "{\"close\":\"stderr\"}\n"},
      {text([](std::string& o) { AppendExit(o, 255); }), "{\"exit\":255}\n"},
      {text([](std::string& o) { AppendSignal(o, SIGTERM); }),
       "{\"signal\":" + std::to_string(SIGTERM) + "}\n"},
      {text([](std::string& o) { AppendHold(o, 1000); }), "{\"hold_ms\":1000}\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// Whatever the bytes, a write reads back as the same bytes on the same
// stream: text where they are UTF-8, base64 where they are not, cut
// characters, NUL, control bytes, U+2028 and the characters the JSON
// encoder escapes included.
TEST(TranscriptWriteTest, WritesReadBackByteForByte) {
  const std::string writes[] = {
      "plain line\n",
      std::string("nul \0 and \x01\x1f\x7f", 13),
      "<>&\"\\/\t\r",
      "\xe2\x80\xa8 \xe2\x80\xa9",
      "\xf0\x9d\x84\x9e",
      "\xf0\x9d",        // a character cut after two bytes
      "\x84\x9e rest",   // and its other half
      "\xed\xa0\x80",    // a surrogate
      "\xc0\xaf",        // an overlong form
      std::string(70000, 'x') + "\xff",
  };
  std::string text;
  for (int i = 0; i < static_cast<int>(std::size(writes)); ++i) {
    AppendWrite(text, 1 + i % 2, writes[i]);
  }
  Transcript t;
  const std::optional<ParseError> err = Parse(text, t);
  ASSERT_FALSE(err) << err->line << ": " << err->what;
  ASSERT_EQ(t.steps.size(), std::size(writes));
  for (std::size_t i = 0; i < std::size(writes); ++i) {
    EXPECT_EQ(t.steps[i].kind, StepKind::kWrite);
    EXPECT_EQ(t.steps[i].fd, 1 + static_cast<int>(i % 2));
    EXPECT_EQ(t.Bytes(t.steps[i]), writes[i]) << i;
  }
}

// Valid UTF-8 is written as text, anything else as base64: overlong forms,
// surrogates, values past U+10FFFF and cut sequences are not valid.
TEST(TranscriptWriteTest, TextOnlyForValidUtf8) {
  for (const std::string_view good : {"a", "\xc2\x80", "\xe0\xa0\x80", "\xed\x9f\xbf",
                                      "\xee\x80\x80", "\xf0\x90\x80\x80", "\xf4\x8f\xbf\xbf"}) {
    std::string line;
    AppendWrite(line, 1, good);
    EXPECT_TRUE(line.starts_with("{\"out\":")) << line;
  }
  for (const std::string_view bad : {"\x80", "\xc1\xbf", "\xc2", "\xe0\x9f\xbf", "\xed\xa0\x80",
                                     "\xf0\x8f\xbf\xbf", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80",
                                     "a\xff", "\xe2\x82"}) {
    std::string line;
    AppendWrite(line, 1, bad);
    EXPECT_TRUE(line.starts_with("{\"out_base64\":")) << line;
  }
}

// Text whose JSON string would be longer than its base64 is written as
// base64, so that a line holds at most 4/3 of the bytes and the step's own
// text, whatever they are: a recorder's chunk size bounds its lines. A tie
// stays text. Either way the bytes read back unchanged.
TEST(TranscriptWriteTest, Base64WhereTheJsonStringWouldBeLonger) {
  struct Case {
    std::string bytes;
    bool text;
  };
  const Case cases[] = {
      {"abc", true},                                 // 3 against 4
      {"\n", true},                                  // 2 against 4
      {"\n\n", true},                                // 4 against 4
      {"\n\n\n", false},                             // 6 against 4
      {"a\nb\n", true},                              // 6 against 8
      {"<<<", false},                                // 18 against 4
      {"\xc3\xa9\xc3\xa9\xc3\xa9", true},               // 6 against 8
      {"\xe2\x80\xa8\xe2\x80\xa8\xe2\x80\xa8", false},   // 18 against 12
      {std::string(65536, 'x'), true},
      {std::string(65536, '\0'), false},
      {std::string(65536, '<'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 8));
    std::string line;
    AppendWrite(line, 2, c.bytes);
    EXPECT_EQ(line.starts_with("{\"err\":"), c.text) << line.substr(0, 40);
    EXPECT_LE(line.size(), (c.bytes.size() + 2) / 3 * 4 + 25);
    Transcript t;
    const std::optional<ParseError> err = Parse(line, t);
    ASSERT_FALSE(err) << err->line << ": " << err->what;
    ASSERT_EQ(t.steps.size(), 1U);
    EXPECT_EQ(t.Bytes(t.steps[0]), c.bytes);
  }
}

}  // namespace
}  // namespace tools::transcript
