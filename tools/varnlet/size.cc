// The size hazard: one message far larger than a pipe's buffer.
#include <new>
#include <string>

#include "orchard/platform/io/io.h"
#include "orchard/platform/process/process.h"
#include "tools/varnlet/hazard_lines.h"
#include "tools/varnlet/hazards.h"
#include "tools/varnlet/message.h"

namespace tools::varnlet {

namespace platform = orchard::platform;
namespace {

// The message's line and its line feed. The body and the line are held
// together only while the one is encoded into the other, so the peak is
// about twice the body. Throws std::bad_alloc when either cannot be had.
std::string LargeMessageLine(std::int64_t n) {
  std::string body(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
  std::string line = BodyMessageText(std::move(body));
  line += '\n';  // within the room BodyMessageText leaves: no copy
  return line;
}

}  // namespace

void WriteLargeMessage(std::int64_t n) {
  if (n > kMaxBodySize) {
    RefuseNumber("LARGE_MESSAGE", n, "a body size of at most 268435456 bytes");
  }
  std::string line;
  try {
    line = LargeMessageLine(n);
  } catch (const std::bad_alloc&) {
    // Everything the attempt took is given back by now, so the message
    // itself finds the little memory it needs.
    WriteIgnoringFailure(platform::io::Stderr(),
                         Numbered("LARGE_MESSAGE: -b ", n, ": not enough memory for the line.\n"));
    platform::process::Exit(kNoMemoryExitStatus);
  }
  WriteIgnoringFailure(platform::io::Stdout(), line);
}

}  // namespace tools::varnlet
