#include "tools/varnlet/message.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "orchard/platform/clock/clock.h"

namespace tools::varnlet {
namespace {

namespace platform = orchard::platform;

// The line under construction: raw bytes, so that making room for a line
// costs nothing per byte. Allocated once per thread, grown when a line needs
// more and never freed, so that a thread still writing while the process
// ends finds it intact.
struct LineBuffer {
  std::unique_ptr<char[]> data;
  std::size_t capacity = 0;

  // Returns room for at least `size` bytes; what it held is lost.
  char* Room(std::size_t size) {
    if (size > capacity) {
      const std::size_t grown = std::max(size, 2 * capacity);
      data = std::make_unique_for_overwrite<char[]>(grown);
      capacity = grown;
    }
    return data.get();
  }
};

LineBuffer& TheLineBuffer() {
  thread_local LineBuffer* const kLine = new LineBuffer;
  return *kLine;
}

// The instant every message shows, when the clock is fixed. Set on the main
// thread before any message is built, only read afterwards.
std::optional<std::int64_t> fixed_seconds;

}  // namespace

void FixMessageTime(std::optional<std::int64_t> seconds) { fixed_seconds = seconds; }

platform::clock::Time MessageTime() {
  return fixed_seconds ? platform::clock::Local(*fixed_seconds) : platform::clock::Now();
}

std::string BodyMessageText(std::string body) {
  const outputmessage::OutputMessage msg = BuildOutputMessage(std::move(body), {}, std::nullopt);
  // Room measured from the body, not its worst case (six bytes a byte), so
  // that a large body takes about its own size again; one byte more for the
  // line feed a caller appends.
  std::string text(msg.JSONRoom() + 1, '\0');
  text.resize(static_cast<std::size_t>(msg.PutJSON(text.data()) - text.data()));
  return text;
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
  if (msg.version != kFormatVersion) msg.version.assign(kFormatVersion);
  msg.timestamp = MessageTime();
}

platform::errors::Error WriteOutputMessage(platform::io::Writer& stream,
                                           const outputmessage::OutputMessage& msg) {
  char* const start = TheLineBuffer().Room(msg.MaxJSONSize() + 1);
  char* p = msg.PutJSON(start);
  *p++ = '\n';
  return stream.Write(std::string_view(start, static_cast<std::size_t>(p - start)));
}

}  // namespace tools::varnlet
