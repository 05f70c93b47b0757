// The size hazards: one message far larger than a pipe's buffer, and more
// lines on standard error than a pipe holds.
#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "orchard/platform/io/io.h"
#include "orchard/platform/process/process.h"
#include "tools/varnlet/hazard_lines.h"
#include "tools/varnlet/hazards.h"
#include "tools/varnlet/line.h"
#include "tools/varnlet/message.h"
#include "tools/varnlet/numbered.h"

namespace tools::varnlet {

namespace platform = orchard::platform;
namespace {

// The letter at position `i` of the body.
char BodyLetter(std::size_t i) { return static_cast<char>('a' + i % 26); }

// Makes the message's line and its line feed in TheLine(). The body's
// letters are written unchanged by the encoder, so the line of the message
// whose body is the first letter, widened in place to all of them, is the
// line of the whole body: the line is the only copy of the body, and the
// run takes about n bytes. Throws std::bad_alloc when they cannot be had.
Line& EncodeLargeMessageLine(std::int64_t n) {
  const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
  Line& line = TheLine();
  line.Encode(BuildOutputMessage(size > 0 ? std::string(1, BodyLetter(0)) : std::string(), {},
                                 std::nullopt));
  if (size > 1) {
    constexpr std::string_view kBody = "\"body\":\"";
    const std::size_t rest = line.Text().find(kBody) + kBody.size() + 1;
    char* const letters = line.Widen(rest, size - 1);
    for (std::size_t i = 1; i < size; ++i) letters[i - 1] = BodyLetter(i);
  }
  line.Append("\n");  // within the room Widen leaves: no copy
  return line;
}

}  // namespace

void WriteLargeMessage(std::int64_t n) {
  if (n > kMaxBodySize) {
    RefuseNumber("LARGE_MESSAGE", n, "a body size of at most 268435456 bytes");
  }
  Line* line = nullptr;
  try {
    line = &EncodeLargeMessageLine(n);
  } catch (const std::bad_alloc&) {
    // The room that could not be had was never taken, so the message
    // itself finds the little memory it needs.
    WriteIgnoringFailure(platform::io::Stderr(),
                         Numbered("LARGE_MESSAGE: -b ", n, ": not enough memory for the line.\n"));
    platform::process::Exit(kNoMemoryExitStatus);
  }
  (void)line->WriteTo(platform::io::Stdout());
}

void WriteStderrFlood(std::int64_t n) {
  // A count scenario writes nothing for a count of 0 or less.
  if (n <= 0) return;
  platform::io::Writer& err = platform::io::Stderr();
  for (std::int64_t i = 0; i < n && !err.Gone(); ++i) {
    WriteLineIgnoringFailure(err, EncodeStatusLine(i));
  }
  WriteLineIgnoringFailure(platform::io::Stdout(), EncodeOutputLine(n));
}

}  // namespace tools::varnlet
