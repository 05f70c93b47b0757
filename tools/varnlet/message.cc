#include "tools/varnlet/message.h"

#include <utility>

#include "orchard/platform/clock/clock.h"
#include "tools/varnlet/line.h"

namespace tools::varnlet {
namespace {

namespace platform = orchard::platform;

// The instant every message shows, when the clock is fixed. Set on the main
// thread before any message is built, only read afterwards.
std::optional<std::int64_t> fixed_seconds;

}  // namespace

void FixMessageTime(std::optional<std::int64_t> seconds) { fixed_seconds = seconds; }

platform::clock::Time MessageTime() {
  return fixed_seconds ? platform::clock::Local(*fixed_seconds) : platform::clock::Now();
}

outputmessage::OutputMessage BuildOutputMessage(
    std::string body, std::vector<outputmessage::FakeResource> resource_body,
    std::optional<outputmessage::ErrorDetail> error_detail) {
  outputmessage::OutputMessage msg{
      .version = {},
      .timestamp = {},
      .body = std::move(body),
      .resource_body = std::move(resource_body),
      .error = std::move(error_detail),
  };
  RenewOutputMessage(msg);
  return msg;
}

void RenewOutputMessage(outputmessage::OutputMessage& msg) {
  // A reused record usually holds the version already, and the comparison then spares the
  // assignment; a new one starts empty and takes it here.
  if (msg.version != kFormatVersion) msg.version.assign(kFormatVersion);
  msg.timestamp = MessageTime();
}

outputmessage::OutputMessage& TheMessage() {
  static outputmessage::OutputMessage* const kMessage = new outputmessage::OutputMessage;
  return *kMessage;
}

platform::errors::Error WriteOutputMessage(platform::io::Writer& stream,
                                           const outputmessage::OutputMessage& msg) {
  Line& line = TheLine();
  // Encode replaces whatever the shared line held, so the line feed can only be added after it.
  line.Encode(msg);
  line.Append("\n");
  return line.WriteTo(stream);
}

}  // namespace tools::varnlet
