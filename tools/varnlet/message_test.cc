/*
 * Checks the stamps a built message carries, and the bytes and errors that writing one produces. A
 * RecordingWriter takes the place of the stream and keeps each Write as its own string, so the
 * tests can count writes as well as compare text. The clock is left running here, so the timestamp
 * is checked against readings taken before and after the build.
 */
#include "tools/varnlet/message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orchard/platform/clock/clock.h"
#include "orchard/testkit/zone.h"

namespace tools::varnlet {
namespace {

namespace platform = orchard::platform;
namespace testkit = orchard::testkit;
using outputmessage::ErrorDetail;
using outputmessage::FakeResource;
using outputmessage::OutputMessage;

// Keeps every Write call apart, and can fail them.
class RecordingWriter final : public platform::io::Writer {
 public:
  platform::errors::Error Write(std::string_view data) override {
    // Copied, because `data` points into the shared line, which the next message overwrites.
    writes.emplace_back(data);
    return fail;
  }
  std::vector<std::string> writes;
  platform::errors::Error fail;
};

TEST(BuildOutputMessageTest, FillsVersionAndLocalTimestamp) {
  testkit::TimeZoneRestore restore_time_zone;
  testkit::SetTimeZone("Asia/Kolkata");
  ASSERT_EQ(testkit::TimeZone(), "Asia/Kolkata");
  const auto before = platform::clock::Now();
  const OutputMessage m =
      BuildOutputMessage("b", {{"n", "d", 3}}, ErrorDetail{"Error", "Exiting with error 3."});
  const auto after = platform::clock::Now();

  EXPECT_EQ(m.version, "0.0.1");
  EXPECT_EQ(m.body, "b");
  ASSERT_EQ(m.resource_body.size(), 1u);
  EXPECT_EQ(m.resource_body[0].name, "n");
  EXPECT_EQ(m.resource_body[0].int_data, 3);
  ASSERT_TRUE(m.error.has_value());
  EXPECT_EQ(m.error->context, "Exiting with error 3.");
  // Inclusive bounds, since all three readings can fall within the same second.
  EXPECT_GE(m.timestamp.seconds, before.seconds);
  EXPECT_LE(m.timestamp.seconds, after.seconds);
  // India keeps no daylight saving time, so the offset is 19800 seconds on whatever date the test
  // runs.
  EXPECT_EQ(m.timestamp.offset, 5 * 3600 + 30 * 60);
}

TEST(WriteOutputMessageTest, OneWriteOfTheLineAndItsLineFeed) {
  // 1622574000 is 19:00 UTC on 1 June 2021, which seven hours behind shows as 12:00. The body's
  // line feed must come out escaped, or the message would span two lines.
  const OutputMessage m{"0.0.1", {1622574000, 0, -7 * 3600}, "two\nlines", {}, {}};
  RecordingWriter w;
  EXPECT_FALSE(WriteOutputMessage(w, m));
  ASSERT_EQ(w.writes.size(), 1u);
  EXPECT_EQ(w.writes[0],
            R"({"version":"0.0.1","body":"two\nlines","timestamp":"2021-06-01T12:00:00-07:00"})"
            "\n");
}

// The line buffer is reused: a shorter message after a longer one must not
// carry anything of it.
TEST(WriteOutputMessageTest, EachLineStandsAlone) {
  const OutputMessage longer{"0.0.1", {0, 0, 0}, "a rather long body", {{"r", "", 1}}, {}};
  const OutputMessage shorter{"0.0.1", {0, 0, 0}, "", {}, {}};
  RecordingWriter w;
  EXPECT_FALSE(WriteOutputMessage(w, longer));
  EXPECT_FALSE(WriteOutputMessage(w, shorter));
  ASSERT_EQ(w.writes.size(), 2u);
  // The empty body leaves no key behind, and a zero offset is written as Z.
  EXPECT_EQ(w.writes[1], "{\"version\":\"0.0.1\",\"timestamp\":\"1970-01-01T00:00:00Z\"}\n");
}

TEST(WriteOutputMessageTest, ReturnsTheWriteError) {
  RecordingWriter w;
  w.fail = platform::errors::New("write /dev/stdout: Bad file descriptor");
  const platform::errors::Error err =
      WriteOutputMessage(w, BuildOutputMessage("b", {}, std::nullopt));
  EXPECT_EQ(err, w.fail);
  // A single recorded write shows that the failure was not retried.
  EXPECT_EQ(w.writes.size(), 1u);
}

}  // namespace
}  // namespace tools::varnlet
