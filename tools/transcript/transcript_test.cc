// The transcript parser: the steps each line gives, and the refusals with
// the line and the words they name.
#include "tools/transcript/transcript.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

namespace tools::transcript {
namespace {

// A step as the tests compare it: its kind, its stream, its bytes (of a
// write) and its number.
struct Seen {
  StepKind kind;
  // 0 for a step without a stream, whatever Step::fd holds: Steps puts it there.
  int fd;
  // Empty for all but a write; the content of a message is not compared here but in
  // MessageStepKeepsItsContent.
  std::string bytes;
  std::int64_t number;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> Steps(const Transcript& t) {
  std::vector<Seen> seen;
  for (const Step& s : t.steps) {
    // A sleep, a hold, an exit or a signal leaves Step::fd at its default of 1, which says nothing
    // about the step, so the cases see 0 instead. A read is let through so that one whose fd was
    // left at 1 would show.
    const bool has_fd = s.kind == StepKind::kWrite || s.kind == StepKind::kClose ||
                        s.kind == StepKind::kMessage || s.kind == StepKind::kRead;
    // Bytes is asked for a write only: in a message step `offset` is an index into messages, not a
    // place in the bytes.
    seen.push_back({s.kind, has_fd ? s.fd : 0,
                    s.kind == StepKind::kWrite ? std::string(t.Bytes(s)) : std::string(),
                    s.number});
  }
  return seen;
}

constexpr StepKind kWrite = StepKind::kWrite;

struct GoodCase {
  const char* name;
  std::string text;
  // Bytes with a zero in them are given with their length, as in std::string("\0\x01", 2): made
  // from the literal alone, the string would stop at the zero and be empty.
  std::vector<Seen> steps;
};

// Each transcript here is taken whole, and the cases touch the edges of what the grammar allows: 0
// and 3600000 for a pause, 255 for an exit status, 9007199254740991 (kMaxReadBytes) for a read.
// Numbers count by their value, not their spelling: 150E-1 is 15, 2.550e+2 is 255 and -0 is 0.
TEST(TranscriptParseTest, StepsOfEachKind) {
  const GoodCase cases[] = {
      {"plain writes", "{\"out\":\"a\\n\"}\n{\"err\": \"b\"}\n", {{kWrite, 1, "a\n", 0}, {kWrite, 2, "b", 0}}},
      {"escapes", R"({"out":"\"\\\/\b\f\n\r\t\u0000\u00e9\u20ac\ud834\udd1e"})",
       {{kWrite, 1, std::string("\"\\/\b\f\n\r\t", 8) + std::string(1, '\0') +
                        "\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e", 0}}},
      {"raw UTF-8 and U+2028", "{\"out\":\"\xc3\xa9 \xe2\x80\xa8 \xf4\x8f\xbf\xbf\"}",
       {{kWrite, 1, "\xc3\xa9 \xe2\x80\xa8 \xf4\x8f\xbf\xbf", 0}}},
      {"base64 with each padding",
       "{\"out_base64\":\"/w==\"}\n{\"err_base64\":\"AAE=\"}\n{\"out_base64\":\"wyg/\"}\n"
       "{\"out_base64\":\"\"}",
       {{kWrite, 1, "\xff", 0}, {kWrite, 2, std::string("\0\x01", 2), 0}, {kWrite, 1, "\xc3(?", 0},
        {kWrite, 1, "", 0}}},
      {"blank lines, blanks and CR LF are skipped",
       "\n  \t\r\n { \"sleep_ms\" : 0 } \r\n\n{\"sleep_ms\":3600000}",
       {{StepKind::kSleep, 0, "", 0}, {StepKind::kSleep, 0, "", 3600000}}},
      {"close and the endings", "{\"close\":\"stderr\"}\n{\"exit\":255}",
       {{StepKind::kClose, 2, "", 0}, {StepKind::kExit, 0, "", 255}}},
      {"exit 0", "{\"exit\":0}\n\n", {{StepKind::kExit, 0, "", 0}}},
      {"a signal", "{\"signal\":15}", {{StepKind::kSignal, 0, "", 15}}},
      {"a message", "{\"message\":{\"stream\":\"stderr\"}}", {{StepKind::kMessage, 2, "", 0}}},
      {"numbers whose value is an integer, as JSON Schema's integer",
       "{\"sleep_ms\":1.0}\n{\"sleep_ms\":1e3}\n{\"sleep_ms\":150E-1}\n{\"sleep_ms\":0.0e99}\n"
       "{\"sleep_ms\":-0}\n{\"sleep_ms\":3.6e6}\n{\"exit\":2.550e+2}",
       {{StepKind::kSleep, 0, "", 1}, {StepKind::kSleep, 0, "", 1000}, {StepKind::kSleep, 0, "", 15},
        {StepKind::kSleep, 0, "", 0}, {StepKind::kSleep, 0, "", 0},
        {StepKind::kSleep, 0, "", 3600000}, {StepKind::kExit, 0, "", 255}}},
      {"a signal written with an exponent", "{\"signal\":1.5e1}",
       {{StepKind::kSignal, 0, "", 15}}},
      {"reads of standard input, and its close",
       "{\"read\":0}\n{\"read\": 5}\n{\"read\":9007199254740991}\n{\"read\":1e3}\n"
       "{\"read\":\"all\"}\n{\"close\":\"stdin\"}",
       {{StepKind::kRead, 0, "", 0}, {StepKind::kRead, 0, "", 5},
        {StepKind::kRead, 0, "", kMaxReadBytes}, {StepKind::kRead, 0, "", 1000},
        {StepKind::kRead, 0, "", kReadAll}, {StepKind::kClose, 0, "", 0}}},
      {"a hold after an exit, blank lines between",
       "{\"exit\":3}\n\n{\"hold_ms\":500}\n\n",
       {{StepKind::kExit, 0, "", 3}, {StepKind::kHold, 0, "", 500}}},
      {"a hold after a signal, at each end of its range",
       "{\"signal\":15}\n{\"hold_ms\":0}", {{StepKind::kSignal, 0, "", 15}, {StepKind::kHold, 0, "", 0}}},
      {"the longest hold", "{\"exit\":0}\n{\"hold_ms\":3600000}",
       {{StepKind::kExit, 0, "", 0}, {StepKind::kHold, 0, "", 3600000}}},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each case, so that Parse makes the buffer as large as this text and no larger, and
    // no room left from a longer case hides a write past it.
    Transcript t;
    const std::optional<ParseError> err = Parse(c.text, t);
    ASSERT_FALSE(err) << err->line << ": " << err->what;
    EXPECT_EQ(Steps(t), c.steps);
  }
}

// Strings are decoded a block of bytes at a time: each kind of byte that
// ends a block's plain run, at each place of strings longer and shorter
// than a block, in a transcript whose bytes have no room to spare.
TEST(TranscriptParseTest, StringsDecodeWholeAtEveryPlace) {
  struct Piece {
    std::string json;
    std::string bytes;
  };
  const Piece pieces[] = {{"\\\"", "\""}, {"\\n", "\n"}, {"\\\\", "\\"},
                          {"\xc3\xa9", "\xc3\xa9"}, {"\\u00e9", "\xc3\xa9"},
                          {"\\ud834\\udd1e", "\xf0\x9d\x84\x9e"}};
  std::string text;
  std::vector<Seen> want;
  for (const Piece& piece : pieces) {
    // Gives 1 + 2 + ... + 41 = 861 places for each piece, 5166 lines for the six.
    for (std::size_t length = 0; length <= 40; ++length) {
      // Up to and including `length`: at 0 the piece follows the opening quote, at `length` it
      // stands right before the closing one.
      for (std::size_t place = 0; place <= length; ++place) {
        // Different letters on each side show a byte lost, doubled or moved. With length 3, place
        // 1 and the piece \n, the line is {"out":"a\nbb"} and the write has 4 bytes.
        const std::string before(place, 'a'), after(length - place, 'b');
        text += "{\"out\":\"" + before + piece.json + after + "\"}\n";
        want.push_back({kWrite, 1, before + piece.bytes + after, 0});
      }
    }
  }
  Transcript t;
  const std::optional<ParseError> err = Parse(text, t);
  ASSERT_FALSE(err) << err->line << ": " << err->what;
  EXPECT_EQ(Steps(t), want);
}

// A byte that may not stand in a string is refused wherever it stands in a
// long one.
TEST(TranscriptParseTest, ByteRefusedAtEveryPlace) {
  // The byte, the refusal, and how far past the byte's place its column is.
  struct Bad {
    std::string byte;
    std::string what;
    // 1 for the unknown escape: Escape steps over the backslash and reports the letter after it.
    // The others are reported with the cursor still on the byte.
    std::size_t past;
  };
  // 0x1f is the last control character; 0x20, the space after it, is plain. 0xff starts no
  // sequence of UTF-8, so StringBody refuses it.
  const Bad cases[] = {{"\x01", "a raw control character in a string", 0},
                       {"\x1f", "a raw control character in a string", 0},
                       {"\xff", "a byte that is not UTF-8", 0},
                       {"\\x", "an unknown escape in a string", 1}};
  for (const Bad& bad : cases) {
    for (std::size_t place = 0; place <= 40; ++place) {
      const std::string text = "{\"out\":\"" + std::string(place, 'a') + bad.byte +
                               std::string(40 - place, 'b') + "\"}";
      Transcript t;
      const std::optional<ParseError> err = Parse(text, t);
      ASSERT_TRUE(err) << place;
      // {"out":" takes 8 columns, so the string's first byte is column 9. For \x at place 5 the
      // backslash is column 14 and the refusal names 9 + 5 + 1 = 15, the x.
      EXPECT_EQ(err->what, "not JSON at column " + std::to_string(9 + place + bad.past) + ": " +
                               bad.what)
          << place;
    }
  }
}

TEST(TranscriptParseTest, MessageStepKeepsItsContent) {
  Transcript t;
  // The members stand in another order than in the format's description, "body" before "stream"
  // and "context" before "error", since the order does not matter. The write in front keeps the
  // indexes apart: the first message is step 1 but message 0.
  ASSERT_FALSE(Parse("{\"out\":\"x\"}\n"
                     R"({"message":{"body":"b\u00e9","stream":"stdout","resource_body":)"
                     R"([{"name":"R","description":"D","int_data":-9223372036854775808},{}],)"
                     R"("error_details":{"context":"C","error":"E"}}})"
                     "\n{\"message\":{\"stream\":\"stdout\",\"error_details\":{}}}",
                     t));
  ASSERT_EQ(t.messages.size(), 2u);
  ASSERT_EQ(t.steps.size(), 3u);
  EXPECT_EQ(t.steps[1].offset, 0u);
  EXPECT_EQ(t.steps[2].offset, 1u);
  const outputmessage::OutputMessage& m = t.messages[0];
  EXPECT_EQ(m.body, "b\xc3\xa9");
  ASSERT_EQ(m.resource_body.size(), 2u);
  EXPECT_EQ(m.resource_body[0].name, "R");
  EXPECT_EQ(m.resource_body[0].description, "D");
  // The lowest value int_data takes. Its digits without the sign, 9223372036854775808, are one
  // more than INT64_MAX.
  EXPECT_EQ(m.resource_body[0].int_data, INT64_MIN);
  EXPECT_EQ(m.resource_body[1].name, "");
  ASSERT_TRUE(m.error.has_value());
  EXPECT_EQ(m.error->error, "E");
  EXPECT_EQ(m.error->context, "C");
  // An empty "error_details" still makes an error, unlike one left out: Message emplaces it before
  // reading its members.
  ASSERT_TRUE(t.messages[1].error.has_value());
  EXPECT_TRUE(t.messages[1].resource_body.empty());
}

// The line of a message with `count` empty resources.
std::string MessageWithResources(std::size_t count) {
  // A "{}" and its comma take 3 bytes of text but a whole FakeResource once parsed, so a line far
  // shorter than the limit reaches it. A count of 2 gives [{},{}], and 0 gives [].
  std::string line = "{\"message\":{\"stream\":\"stdout\",\"resource_body\":[";
  for (std::size_t i = 0; i < count; ++i) line += i == 0 ? "{}" : ",{}";
  return line + "]}}";
}

// A message's resources take at most kMaxParsedResources once parsed: as
// many as fit are taken, one more is refused as too large, not as a fault
// of the text.
TEST(TranscriptParseTest, ResourcesBeyondTheirMemoryAreRefusedAsTooLarge) {
  // Rounded down, so `most` resources fit the limit and one more does not, whatever the size of
  // FakeResource. Resources tests (size() + 1) * sizeof before it adds: for the last one taken
  // that count is `most`, for the next `most` + 1.
  const std::size_t most = kMaxParsedResources / sizeof(outputmessage::FakeResource);
  Transcript t;
  ASSERT_EQ(Parse(MessageWithResources(most), t), std::nullopt);
  EXPECT_EQ(t.messages.at(0).resource_body.size(), most);

  // The same Transcript again: Parse clears it first, so the message taken before plays no part.
  const std::optional<ParseError> err = Parse(MessageWithResources(most + 1), t);
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(err->line, 1u);
  // 64 << 20 is 67108864. Written out, so that the words of the refusal are checked and not just
  // built the same way twice.
  EXPECT_EQ(err->what, "\"resource_body\" takes more than 67108864 bytes once parsed");
  EXPECT_TRUE(err->too_large);
}

struct BadCase {
  std::string text;
  std::size_t line;
  std::string what;
};

TEST(TranscriptParseTest, RefusalsNameTheLineAndTheFault) {
  const BadCase cases[] = {
      // The transcript as a whole.
      {"", 0, "no steps"},
      {"\n \n\t\r\n", 0, "no steps"},
      // Not JSON.
      {"out: hello", 1, "not a JSON object"},
      {"{\"out\":\"a\"}\n{\"out\":\"a\"", 2, "not JSON at column 11: the line ends where '}' belongs"},
      {"{\"out\":\"a}", 1, "not JSON at column 11: a string is not closed"},
      {"{\"out\" \"a\"}", 1, "not JSON at column 8: ':' expected"},
      {"{\"out\":\"a\"} x", 1, "not JSON at column 13: text after the object"},
      {"{out:1}", 1, "not JSON at column 2: a key expected"},
      {"{\"out\":\"a\tb\"}", 1, "not JSON at column 10: a raw control character in a string"},
      {"{\"out\":\"\\x\"}", 1, "not JSON at column 10: an unknown escape in a string"},
      {"{\"out\":\"\\u12\"}", 1, "not JSON at column 13: a \\u escape needs four hexadecimal digits"},
      {"{\"out\":\"\\ud800\"}", 1, "not JSON at column 9: a lone surrogate in a string"},
      {"{\"out\":\"\\ud800\\u0041\"}", 1, "not JSON at column 9: a lone surrogate in a string"},
      {"{\"out\":\"\\udc00\\ud800\"}", 1, "not JSON at column 9: a lone surrogate in a string"},
      {"{\"out\":\"\xff\"}", 1, "not JSON at column 9: a byte that is not UTF-8"},
      {"{\"out\":\"\xc0\xaf\"}", 1, "not JSON at column 9: a byte that is not UTF-8"},
      {"{\"out\":\"\xed\xa0\x80\"}", 1, "not JSON at column 9: a byte that is not UTF-8"},
      {"{\"out\":\"\xf4\x90\x80\x80\"}", 1, "not JSON at column 9: a byte that is not UTF-8"},
      {"{\"out\":\"\xe2\x82\"}", 1, "not JSON at column 9: a byte that is not UTF-8"},
      {"{\"exit\":01}", 1, "not JSON at column 9: a number with a leading zero"},
      {"{\"exit\":+1}", 1, "not JSON at column 9: a value expected"},
      {"{\"exit\":-}", 1, "not JSON at column 10: a digit expected"},
      {"{\"exit\":1.}", 1, "not JSON at column 11: a digit expected"},
      // Not a step.
      {"{}", 1, "a step has exactly one member, not none"},
      {"{\"out\":\"a\",\"err\":\"b\"}", 1, "a step has exactly one member, not more"},
      {"{\"out\":\"a\",\"out\":\"b\"}", 1, "a step has exactly one member, not more"},
      {"{\"foo\":1}", 1, "unknown step \"foo\""},
      {"{\"Out\":\"a\"}", 1, "unknown step \"Out\""},
      {"{\"o\\nut\":\"a\"}", 1, "unknown step \"o\\nut\""},
      // A long key or number is echoed cut to 64 characters and "...".
      {"{\"" + std::string(64, 'k') + "\":1}", 1, "unknown step \"" + std::string(64, 'k') + "\""},
      {"{\"" + std::string(4 << 20, 'k') + "\":1}", 1,
       "unknown step \"" + std::string(64, 'k') + "\"..."},
      {"{\"" + std::string(65, '\x7f') + "\":1}", 1,
       "unknown step \"" + [] {
         // Quoted cuts by the characters of the key, not by what they are shown as: the key has 65
         // bytes of 0x7f, and the refusal shows 64 of them, each as the four characters \x7f,
         // which makes 256 between the quotes.
         std::string s;
         for (int i = 0; i < 64; ++i) s += "\\x7f";
         return s;
       }() + "\"..."},
      {"{\"close\":\"" + std::string(100, 'x') + "\"}", 1,
       "\"close\" takes \"stdin\", \"stdout\" or \"stderr\", not \"" + std::string(64, 'x') +
           "\"..."},
      // Wrong types.
      {"{\"out\":1}", 1, "\"out\" takes a string, not a number"},
      {"{\"err\":null}", 1, "\"err\" takes a string, not null"},
      {"{\"sleep_ms\":\"10\"}", 1, "\"sleep_ms\" takes an integer, not a string"},
      {"{\"exit\":true}", 1, "\"exit\" takes an integer, not a boolean"},
      {"{\"close\":[\"stdout\"]}", 1, "\"close\" takes a string, not an array"},
      {"{\"message\":\"hi\"}", 1, "\"message\" takes an object, not a string"},
      // Numbers out of range, or not integers.
      {"{\"sleep_ms\":-1}", 1, "\"sleep_ms\": -1 is out of range: 0 to 3600000"},
      {"{\"sleep_ms\":3600001}", 1, "\"sleep_ms\": 3600001 is out of range: 0 to 3600000"},
      {"{\"sleep_ms\":1.5}", 1, "\"sleep_ms\" takes an integer, not 1.5"},
      {"{\"exit\":1e-1}", 1, "\"exit\" takes an integer, not 1e-1"},
      {"{\"exit\":10.01e1}", 1, "\"exit\" takes an integer, not 10.01e1"},
      {"{\"exit\":2.56e2}", 1, "\"exit\": 2.56e2 is out of range: 0 to 255"},
      {"{\"sleep_ms\":1e999999999999}", 1,
       "\"sleep_ms\": 1e999999999999 is out of range: 0 to 3600000"},
      {"{\"signal\":9.223372036854775808e18}", 1,
       "\"signal\": 9.223372036854775808e18 is out of range: -9223372036854775808 to "
       "9223372036854775807"},
      {"{\"exit\":256}", 1, "\"exit\": 256 is out of range: 0 to 255"},
      {"{\"exit\":-1}", 1, "\"exit\": -1 is out of range: 0 to 255"},
      {"{\"exit\":" + std::string(4 << 20, '9') + "}", 1,
       "\"exit\": " + std::string(64, '9') + "... is out of range: 0 to 255"},
      {"{\"exit\":1." + std::string(100, '5') + "}", 1,
       "\"exit\" takes an integer, not 1." + std::string(62, '5') + "..."},
      {"{\"exit\":99999999999999999999}", 1, "\"exit\": 99999999999999999999 is out of range: 0 to 255"},
      {"{\"signal\":9223372036854775808}", 1,
       "\"signal\": 9223372036854775808 is out of range: -9223372036854775808 to 9223372036854775807"},
      // Signals that do not end a process.
      {"{\"signal\":0}", 1, "\"signal\": 0 is not a signal whose default action ends a process"},
      {"{\"signal\":" + std::to_string(SIGCHLD) + "}", 1,
       "\"signal\": " + std::to_string(SIGCHLD) + " is not a signal whose default action ends a process"},
      {"{\"signal\":" + std::to_string(SIGSTOP) + "}", 1,
       "\"signal\": " + std::to_string(SIGSTOP) + " is not a signal whose default action ends a process"},
      {"{\"signal\":" + std::to_string(SIGCONT) + "}", 1,
       "\"signal\": " + std::to_string(SIGCONT) + " is not a signal whose default action ends a process"},
      {"{\"signal\":" + std::to_string(SIGWINCH) + "}", 1,
       "\"signal\": " + std::to_string(SIGWINCH) + " is not a signal whose default action ends a process"},
      {"{\"signal\":-15}", 1, "\"signal\": -15 is not a signal whose default action ends a process"},
      {"{\"signal\":1000}", 1, "\"signal\": 1000 is not a signal whose default action ends a process"},
      // Strings that are not what the step takes.
      {"{\"close\":\"STDIN\"}", 1,
       "\"close\" takes \"stdin\", \"stdout\" or \"stderr\", not \"STDIN\""},
      {"{\"out_base64\":\"abc\"}", 1, "\"out_base64\" is not standard base64 with its padding"},
      {"{\"err_base64\":\"ab=c\"}", 1, "\"err_base64\" is not standard base64 with its padding"},
      {"{\"out_base64\":\"a===\"}", 1, "\"out_base64\" is not standard base64 with its padding"},
      {"{\"out_base64\":\"ab-_\"}", 1, "\"out_base64\" is not standard base64 with its padding"},
      {"{\"out_base64\":\"YQ\"}", 1, "\"out_base64\" is not standard base64 with its padding"},
      // Padding bits that are not zero: not the canonical form.
      {"{\"out_base64\":\"/x==\"}", 1, "\"out_base64\" is not standard base64 with its padding"},
      {"{\"out_base64\":\"AAF=\"}", 1, "\"out_base64\" is not standard base64 with its padding"},
      // Messages.
      {"{\"message\":{}}", 1, "\"message\" needs a \"stream\""},
      {"{\"message\":{\"body\":\"b\"}}", 1, "\"message\" needs a \"stream\""},
      {"{\"message\":{\"stream\":\"stdout\",\"stream\":\"stderr\"}}", 1,
       "duplicate member \"stream\" in \"message\""},
      {"{\"message\":{\"stream\":\"stdout\",\"timestamp\":\"x\"}}", 1,
       "unknown member \"timestamp\" in \"message\""},
      {"{\"message\":{\"stream\":\"stdin\"}}", 1, "\"stream\" takes \"stdout\" or \"stderr\", not \"stdin\""},
      {"{\"message\":{\"stream\":\"stdout\",\"resource_body\":{}}}", 1,
       "\"resource_body\" takes an array, not an object"},
      {"{\"message\":{\"stream\":\"stdout\",\"resource_body\":[1]}}", 1,
       "\"resource\" takes an object, not a number"},
      {"{\"message\":{\"stream\":\"stdout\",\"resource_body\":[{\"size\":1}]}}", 1,
       "unknown member \"size\" in \"resource\""},
      {"{\"message\":{\"stream\":\"stdout\",\"resource_body\":[{\"int_data\":1.5}]}}", 1,
       "\"int_data\" takes an integer, not 1.5"},
      {"{\"message\":{\"stream\":\"stdout\",\"error_details\":{\"error\":1}}}", 1,
       "\"error\" takes a string, not a number"},
      {"{\"message\":{\"stream\":\"stdout\",\"error_details\":{\"code\":\"x\"}}}", 1,
       "unknown member \"code\" in \"error_details\""},
      // Steps that are never reached.
      {"{\"exit\":3}\n\n{\"out\":\"a\"}", 3, "a step after \"exit\" is never reached"},
      {"{\"signal\":9}\n{\"exit\":0}", 2, "a step after \"signal\" is never reached"},
      // Reads of standard input.
      {"{\"read\":\"some\"}", 1, "\"read\" takes an integer or \"all\", not \"some\""},
      {"{\"read\":\"ALL\"}", 1, "\"read\" takes an integer or \"all\", not \"ALL\""},
      {"{\"read\":null}", 1, "\"read\" takes an integer or \"all\", not null"},
      {"{\"read\":[1]}", 1, "\"read\" takes an integer or \"all\", not an array"},
      {"{\"read\":-1}", 1, "\"read\": -1 is out of range: 0 to 9007199254740991"},
      {"{\"read\":9007199254740992}", 1,
       "\"read\": 9007199254740992 is out of range: 0 to 9007199254740991"},
      {"{\"read\":2.5}", 1, "\"read\" takes an integer, not 2.5"},
      {"{\"read\":x}", 1, "not JSON at column 9: a value expected"},
      // Holds: only right after the ending, once, and last.
      {"{\"hold_ms\":10}\n{\"exit\":0}", 1, "\"hold_ms\" only right after \"exit\" or \"signal\""},
      {"{\"out\":\"a\"}\n{\"hold_ms\":10}", 2,
       "\"hold_ms\" only right after \"exit\" or \"signal\""},
      {"{\"exit\":0}\n{\"hold_ms\":10}\n{\"hold_ms\":10}", 3, "\"hold_ms\" only once"},
      {"{\"exit\":0}\n{\"hold_ms\":10}\n{\"out\":\"a\"}", 3,
       "a step after \"hold_ms\" is never reached"},
      {"{\"signal\":9}\n{\"sleep_ms\":1}\n{\"hold_ms\":10}", 2,
       "a step after \"signal\" is never reached"},
      {"{\"exit\":0}\n{\"hold_ms\":-1}", 2, "\"hold_ms\": -1 is out of range: 0 to 3600000"},
      {"{\"exit\":0}\n{\"hold_ms\":3600001}", 2,
       "\"hold_ms\": 3600001 is out of range: 0 to 3600000"},
      {"{\"exit\":0}\n{\"hold_ms\":\"5\"}", 2, "\"hold_ms\" takes an integer, not a string"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.text);
    // A refusal leaves the Transcript unspecified, so each case starts with its own.
    Transcript t;
    const std::optional<ParseError> err = Parse(c.text, t);
    // Ends the test if the text is taken, since `err` would then hold nothing to read below.
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(err->line, c.line);
    EXPECT_EQ(err->what, c.what);
  }
}

}  // namespace
}  // namespace tools::transcript
