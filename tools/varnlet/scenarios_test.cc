/*
 * Runs scenarios in-process against real descriptors and compares the exact bytes they leave. Each
 * test points both standard streams at one pipe capture, builds a MessageWriter inside that
 * redirection, calls scenarios, and reads the capture after the inner block has ended. Timestamps
 * differ from run to run, so they are masked to "TS" before comparing; everything else, member
 * order and line feeds included, must match.
 */
#include "tools/varnlet/scenarios.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "orchard/testkit/capture.h"
#include "tools/varnlet/testing_support/timestamps.h"

namespace tools::varnlet {
namespace {

namespace testkit = orchard::testkit;
using testkit::CaptureSink;
using testkit::StdRedirect;
using testing_support::MaskTimestamps;

// With standard output and standard error on one pipe, as when a consumer
// reads both together, the lines come in the order they were written.
TEST(ScenarioTest, StreamsInterleaveOnOnePipe) {
  CaptureSink both(CaptureSink::Kind::kPipe);
  {
    StdRedirect redirect(both.Fd(), both.Fd());
    MessageWriter w("TEST");
    // A count of 3 runs i = 0, 1, 2 and gives five lines: output 0, status 0, output 1, output 2,
    // status 2. Odd i has no status line. The 4 passed next keeps its status line distinct from
    // the loop's.
    WriteLongOutputWithStderr(w, 3);
    WriteMixedOutput(w, 4);
  }
  EXPECT_EQ(MaskTimestamps(both.Contents()),
            R"({"version":"0.0.1","body":"An output message: 0.","timestamp":"TS"})"
            "\n"
            R"({"version":"0.0.1","body":"A status message: 0.","timestamp":"TS"})"
            "\n"
            R"({"version":"0.0.1","body":"An output message: 1.","timestamp":"TS"})"
            "\n"
            R"({"version":"0.0.1","body":"An output message: 2.","timestamp":"TS"})"
            "\n"
            R"({"version":"0.0.1","body":"A status message: 2.","timestamp":"TS"})"
            "\n"
            R"({"version":"0.0.1","body":"A status message: 4.","timestamp":"TS"})"
            "\n"
            "Raw Status Message.\n");
}

// The "%d" of the format texts, across digit counts and signs.
TEST(ScenarioTest, NumbersAreWrittenInDecimal) {
  // Pairs such as 9 and 10, or 999999999999999999 and 1000000000000000000, sit on either side of a
  // change in digit count. The smallest value has no positive counterpart in 64 bits, so
  // formatting that simply negates its argument would overflow there.
  const std::int64_t numbers[] = {0,
                                  7,
                                  9,
                                  10,
                                  99,
                                  999999,
                                  999999999999999999,
                                  1000000000000000000,
                                  100,
                                  12345,
                                  1000000,
                                  -1,
                                  -9,
                                  -10,
                                  -100,
                                  -12345,
                                  std::numeric_limits<std::int64_t>::max(),
                                  std::numeric_limits<std::int64_t>::min()};
  for (std::int64_t n : numbers) {
    // A fresh capture and writer for each number keep the expected text to a single line.
    CaptureSink out(CaptureSink::Kind::kPipe);
    {
      StdRedirect redirect(out.Fd(), out.Fd());
      MessageWriter w("TEST");
      WriteSimpleOutput(w, n);
    }
    EXPECT_EQ(MaskTimestamps(out.Contents()), R"({"version":"0.0.1","body":"An output message: )" +
                                                  std::to_string(n) +
                                                  R"(.","timestamp":"TS"})"
                                                  "\n");
  }
}

// Messages are written from one record per writer: what one message carries
// never shows up in the next.
TEST(ScenarioTest, EachMessageCarriesOnlyItsOwnParts) {
  CaptureSink both(CaptureSink::Kind::kPipe);
  {
    StdRedirect redirect(both.Fd(), both.Fd());
    MessageWriter w("TEST");
    // The fullest message goes first, with body, resource and error set, so anything left behind
    // would show in message 6. Message 7 then sets a resource again, which message 8 must not
    // carry.
    WriteUnparseableOutput(w, 5);
    WriteSimpleOutput(w, 6);
    WriteSimpleResource(w, 7);
    WriteStatusToStderr(w, 8);
  }
  EXPECT_EQ(
      MaskTimestamps(both.Contents()),
      R"({"version":"0.0.1","body":"An output message: 5.","resource_body":[{"name":"Resource1","description":"New Resource","int_data":5}],"error_details":{"error":"Error","context":"Exiting with error 5."},"timestamp":"TS"})"
      "\n"
      R"({"version":"0.0.1","body":"An output message: 6.","timestamp":"TS"})"
      "\n"
      R"({"version":"0.0.1","body":"A status message.","resource_body":[{"name":"Resource1","description":"New Resource","int_data":7}],"timestamp":"TS"})"
      "\n"
      R"({"version":"0.0.1","body":"A status message: 8.","timestamp":"TS"})"
      "\n");
}

}  // namespace
}  // namespace tools::varnlet
