#include "tools/varnlet/scenarios.h"

#include <gtest/gtest.h>

#include <string>

#include "orchard/platform/testkit/capture.h"
#include "tools/varnlet/test_streams.h"

namespace orchard::tools::varnlet {
namespace {

using platform::testkit::CaptureSink;
using platform::testkit::StdRedirect;

// With standard output and standard error on one pipe, as when a consumer
// reads both together, the lines come in the order they were written.
TEST(ScenarioTest, StreamsInterleaveOnOnePipe) {
  CaptureSink both(CaptureSink::Kind::kPipe);
  {
    StdRedirect redirect(both.Fd(), both.Fd());
    LogLongOutputWithStderr(3);
    LogMixedOutput(4);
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

}  // namespace
}  // namespace orchard::tools::varnlet
