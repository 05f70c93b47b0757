#include "tools/varnlet/writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "orchard/platform/clock/clock.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/testkit/zone.h"

namespace tools::varnlet {
namespace {

namespace platform = orchard::platform;
namespace testkit = orchard::testkit;
using outputmessage::ErrorDetail;
using outputmessage::OutputMessage;

// Keeps every Write call apart, and can fail them or be gone.
class RecordingWriter final : public platform::io::Writer {
 public:
  platform::errors::Error Write(std::string_view data) override {
    writes.emplace_back(data);
    return fail;
  }
  bool Gone() const override { return gone; }
  std::vector<std::string> writes;
  platform::errors::Error fail;
  bool gone = false;
};

// The line the encoder makes of `msg`, with its line feed.
std::string Encoded(const OutputMessage& msg) {
  std::string text(msg.MaxJSONSize(), '\0');
  text.resize(static_cast<std::size_t>(msg.PutJSON(text.data()) - text.data()));
  return text + "\n";
}

TEST(MessageWriterTest, GivesVersionAndLocalTime) {
  testkit::TimeZoneRestore restore_time_zone;
  testkit::SetTimeZone("Asia/Kolkata");
  ASSERT_EQ(testkit::TimeZone(), "Asia/Kolkata");
  RecordingWriter out;
  MessageWriter w("TEST", MessageClock(), out, out);
  OutputMessage& m = w.Message();
  m.body = "b";
  m.resource_body = {{"n", "d", 3}};
  m.error = ErrorDetail{"Error", "Exiting with error 3."};
  const auto before = platform::clock::Now();
  EXPECT_FALSE(w.Write(out));
  const auto after = platform::clock::Now();

  EXPECT_EQ(m.version, "0.0.1");
  EXPECT_GE(m.timestamp.seconds, before.seconds);
  EXPECT_LE(m.timestamp.seconds, after.seconds);
  EXPECT_EQ(m.timestamp.offset, 5 * 3600 + 30 * 60);
  ASSERT_EQ(out.writes.size(), 1u);
  EXPECT_EQ(out.writes[0], Encoded(m));
}

TEST(MessageWriterTest, OneWriteOfTheLineAndItsLineFeed) {
  testkit::TimeZoneRestore restore_time_zone;
  testkit::SetTimeZone("America/Los_Angeles");
  RecordingWriter out;
  MessageWriter w("TEST", MessageClock::FixedAt(1622574000), out, out);
  OutputMessage m{"", {}, "two\nlines", {}, {}};
  EXPECT_FALSE(w.Write(out, m));
  ASSERT_EQ(out.writes.size(), 1u);
  EXPECT_EQ(out.writes[0],
            R"({"version":"0.0.1","body":"two\nlines","timestamp":"2021-06-01T12:00:00-07:00"})"
            "\n");
}

// The line is reused: a shorter message after a longer one must not carry
// anything of it, whichever way each was made.
TEST(MessageWriterTest, EachLineStandsAlone) {
  testkit::TimeZoneRestore restore_time_zone;
  testkit::SetTimeZone("UTC");
  RecordingWriter out;
  MessageWriter w("TEST", MessageClock::FixedAt(0), out, out);
  OutputMessage longer{"", {}, "a rather long body", {{"r", "", 1}}, {}};
  OutputMessage shorter{"", {}, "", {}, {}};
  EXPECT_FALSE(w.Write(out, longer));
  EXPECT_FALSE(w.Write(out, shorter));
  EXPECT_FALSE(w.WriteBody(out, {"A much longer body than the next: ", "."}, 1));
  EXPECT_FALSE(w.WriteBody(out, {"", ""}, 2));
  ASSERT_EQ(out.writes.size(), 4u);
  EXPECT_EQ(out.writes[1], "{\"version\":\"0.0.1\",\"timestamp\":\"1970-01-01T00:00:00Z\"}\n");
  EXPECT_EQ(out.writes[3],
            "{\"version\":\"0.0.1\",\"body\":\"2\",\"timestamp\":\"1970-01-01T00:00:00Z\"}\n");
}

TEST(MessageWriterTest, ReturnsTheWriteError) {
  RecordingWriter out;
  out.fail = platform::errors::New("write /dev/stdout: Bad file descriptor");
  MessageWriter w("TEST", MessageClock(), out, out);
  w.Message().body = "b";
  EXPECT_EQ(w.Write(out), out.fail);
  EXPECT_EQ(w.WriteBody(out, kOutputBody, 1), out.fail);
  EXPECT_EQ(out.writes.size(), 2u);
}

// A stream that is gone gets no message encoded for it, only its error.
TEST(MessageWriterTest, NothingEncodedForAGoneStream) {
  RecordingWriter out;
  out.gone = true;
  out.fail = platform::errors::New("gone");
  MessageWriter w("TEST", MessageClock(), out, out);
  EXPECT_EQ(w.Write(out), out.fail);
  ASSERT_EQ(out.writes.size(), 1u);
  EXPECT_EQ(out.writes[0], "");
}

// A body-only line made from a kept line is byte for byte the encoder's
// line of the same message: for texts the encoder escapes or replaces,
// every kind of number, zones and instants, and more texts in turn than
// the writer keeps lines for.
TEST(MessageWriterTest, BodyLinesAreTheEncodersLines) {
  const BodyText texts[] = {
      kOutputBody,
      kStatusBody,
      {"", ""},
      {"quote \" backslash \\ tab \t <&> ", " \x01\x7f"},
      {"Split UTF-8: \xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e ", "."},
      {"line separators \xe2\x80\xa8\xe2\x80\xa9 ", ""},
      {"a cut lead byte \xc3", "\xa9 a lone continuation"},
      {"\xed\xa0\x80 surrogate, overlong \xc0\xaf ", "\xff"},
  };
  const std::int64_t numbers[] = {0,   7,   -1, 10, 999999, std::numeric_limits<std::int64_t>::max(),
                                  std::numeric_limits<std::int64_t>::min()};
  const struct {
    const char* zone;
    std::int64_t seconds;
  } times[] = {{"UTC", 0}, {"America/Los_Angeles", 1622574000}, {"Asia/Kolkata", -1},
               {"Australia/Lord_Howe", 253402300799}};
  testkit::TimeZoneRestore restore_time_zone;
  for (const auto& time : times) {
    testkit::SetTimeZone(time.zone);
    RecordingWriter out;
    MessageWriter w("TEST", MessageClock::FixedAt(time.seconds), out, out);
    for (int round = 0; round < 2; ++round) {
      for (const BodyText& text : texts) {
        for (const std::int64_t n : numbers) {
          OutputMessage m{std::string(kFormatVersion),
                          platform::clock::Local(time.seconds),
                          std::string(text.prefix) + std::to_string(n) + std::string(text.suffix),
                          {},
                          {}};
          SCOPED_TRACE(std::string(time.zone) + " " + m.body);
          out.writes.clear();
          EXPECT_FALSE(w.WriteBody(out, text, n));
          ASSERT_EQ(out.writes.size(), 1u);
          EXPECT_EQ(out.writes[0], Encoded(m));
          std::string unended = Encoded(m);
          unended.pop_back();
          EXPECT_EQ(w.EncodeBody(text, n).Text(), unended);
        }
      }
    }
  }
}

// Numbers that follow one another as a scenario counts them, one or a few
// on, across every carry and change of length, and around zero: each line
// is the encoder's.
TEST(MessageWriterTest, CountedNumbersAreTheEncodersLines) {
  testkit::TimeZoneRestore restore_time_zone;
  testkit::SetTimeZone("UTC");
  RecordingWriter out;
  MessageWriter w("TEST", MessageClock::FixedAt(1622574000), out, out);
  std::vector<std::int64_t> numbers;
  for (std::int64_t n = -25; n < 1200; ++n) numbers.push_back(n);
  for (std::int64_t n = 0; n < 10100; n += 7) numbers.push_back(n);
  for (std::int64_t n = 999999990; n < 1000000010; n += 2) numbers.push_back(n);
  numbers.push_back(std::numeric_limits<std::int64_t>::max() - 3);
  numbers.push_back(std::numeric_limits<std::int64_t>::max());
  for (const std::int64_t n : numbers) {
    const OutputMessage m{std::string(kFormatVersion), platform::clock::Local(1622574000),
                          "An output message: " + std::to_string(n) + ".", {}, {}};
    out.writes.clear();
    EXPECT_FALSE(w.WriteBody(out, kOutputBody, n));
    ASSERT_EQ(out.writes.size(), 1u);
    ASSERT_EQ(out.writes[0], Encoded(m)) << n;
  }
}

// n + k with two's-complement wrap-around, as the scenarios count past the
// largest number.
std::int64_t Wrapped(std::int64_t n, std::int64_t k) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(n) + static_cast<std::uint64_t>(k));
}

// Shapes of numbered messages: the numbers n to n + 2 in texts and
// integers (as the long resources scenario writes them), and shapes whose
// numbers are not n's decimal text, which the writer must encode.
void ThreeResources(OutputMessage& msg, std::int64_t n) {
  msg.body = "A resource message: " + std::to_string(n) + ".";
  msg.resource_body.clear();
  for (std::int64_t k = 0; k < 3; ++k) {
    msg.resource_body.push_back(
        {"Resource" + std::to_string(Wrapped(n, k)), "New Resource", Wrapped(n, k)});
  }
  msg.error.reset();
}
void Doubled(OutputMessage& msg, std::int64_t n) {
  msg.body = "twice: " + std::to_string(Wrapped(n, n));
  msg.resource_body.clear();
  msg.error = ErrorDetail{"Error", std::to_string(n)};
}
void Remainder(OutputMessage& msg, std::int64_t n) {
  msg.body = "n mod 3: " + std::to_string(n % 3) + ", n: " + std::to_string(n);
  msg.resource_body.clear();
  msg.error.reset();
}

// Each numbered line is the encoder's line of the message its shape makes,
// for numbers counted on by one and by three across every change of
// length, around zero (where an integer member is left out) and next to
// the largest number.
TEST(MessageWriterTest, NumberedLinesAreTheEncodersLines) {
  testkit::TimeZoneRestore restore_time_zone;
  testkit::SetTimeZone("Europe/Paris");
  constexpr NumberedMessage kShapes[] = {{ThreeResources}, {Doubled}, {Remainder}};
  std::vector<std::int64_t> numbers;
  for (std::int64_t n = -12; n < 1100; ++n) numbers.push_back(n);
  for (std::int64_t n = 0; n < 10200; n += 3) numbers.push_back(n);
  for (std::int64_t n = 99999990; n < 100000010; n += 3) numbers.push_back(n);
  for (std::int64_t k = 9; k >= 0; --k) numbers.push_back(std::numeric_limits<std::int64_t>::max() - k);
  for (const NumberedMessage& shape : kShapes) {
    RecordingWriter out;
    MessageWriter w("TEST", MessageClock::FixedAt(1622574000), out, out);
    for (const std::int64_t n : numbers) {
      OutputMessage m{std::string(kFormatVersion), platform::clock::Local(1622574000), {}, {}, {}};
      shape.fill(m, n);
      out.writes.clear();
      EXPECT_FALSE(w.WriteNumbered(out, shape, n));
      ASSERT_EQ(out.writes.size(), 1u);
      ASSERT_EQ(out.writes[0], Encoded(m)) << n;
    }
  }
}

}  // namespace
}  // namespace tools::varnlet
