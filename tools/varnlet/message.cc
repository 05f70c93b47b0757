#include "tools/varnlet/message.h"

#include <utility>

#include "orchard/platform/clock/clock.h"

namespace orchard::tools::varnlet {
namespace {

// The line under construction. Allocated once per thread and never freed,
// so that a thread still writing while the process ends finds it intact.
std::string& LineBuffer() {
  thread_local std::string* const line = new std::string;
  return *line;
}

}  // namespace

testschema::OutputMessage buildOutputMessage(std::string body,
                                             std::vector<testschema::FakeResource> resourceBody,
                                             std::optional<testschema::ErrorDetail> errorDetail) {
  return testschema::OutputMessage{
      .Version = std::string(kFormatVersion),
      .Timestamp = platform::clock::Now(),
      .Body = std::move(body),
      .ResourceBody = std::move(resourceBody),
      .Error = std::move(errorDetail),
  };
}

platform::errors::Error writeOutputMessage(platform::io::Writer& stream,
                                           const testschema::OutputMessage& msg) {
  std::string& line = LineBuffer();
  line.clear();
  if (platform::errors::Error err = msg.MarshalJSON(line)) return err;
  line.push_back('\n');
  return stream.Write(line);
}

}  // namespace orchard::tools::varnlet
