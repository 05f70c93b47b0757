#include "tools/varnlet/message.h"

#include <utility>

#include "orchard/platform/clock/clock.h"

namespace orchard::tools::varnlet {
namespace {

// The line under construction. Allocated once per thread and never freed,
// so that a thread still writing while the process ends finds it intact.
std::string& LineBuffer() {
  thread_local std::string* const kLine = new std::string;
  return *kLine;
}

}  // namespace

testschema::OutputMessage BuildOutputMessage(std::string body,
                                             std::vector<testschema::FakeResource> resource_body,
                                             std::optional<testschema::ErrorDetail> error_detail) {
  return testschema::OutputMessage{
      .version = std::string(kFormatVersion),
      .timestamp = platform::clock::Now(),
      .body = std::move(body),
      .resource_body = std::move(resource_body),
      .error = std::move(error_detail),
  };
}

platform::errors::Error WriteOutputMessage(platform::io::Writer& stream,
                                           const testschema::OutputMessage& msg) {
  std::string& line = LineBuffer();
  line.clear();
  if (platform::errors::Error err = msg.MarshalJSON(line)) return err;
  line.push_back('\n');
  return stream.Write(line);
}

}  // namespace orchard::tools::varnlet
