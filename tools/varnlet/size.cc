// The size hazards: one message far larger than a pipe's buffer, and more
// lines on standard error than a pipe holds.
#include <cstddef>
#include <limits>
#include <new>
#include <string_view>

#include "orchard/platform/io/io.h"
#include "tools/varnlet/hazards.h"
#include "tools/varnlet/line.h"
#include "tools/varnlet/numbered.h"
#include "tools/varnlet/refusal.h"
#include "tools/varnlet/writer.h"

namespace tools::varnlet {

namespace platform = orchard::platform;
namespace {

constexpr NumberRange kBodySizes{"a body size", std::numeric_limits<std::int64_t>::min(),
                                 kMaxBodySize, " bytes"};

// The letter at position `i` of the body.
char BodyLetter(std::size_t i) { return static_cast<char>('a' + i % 26); }

// Makes the message's line and its line feed in the writer's line. The
// body's letters are written unchanged by the encoder, so the line of the
// message whose body is the first letter, widened in place to all of them,
// is the line of the whole body: the line is the only copy of the body,
// and the run takes about n bytes. Throws std::bad_alloc when they cannot
// be had.
Line& EncodeLargeMessageLine(MessageWriter& w, std::int64_t n) {
  const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
  outputmessage::OutputMessage& msg = w.Message();
  msg.body.assign(size > 0 ? 1 : 0, BodyLetter(0));
  msg.resource_body.clear();
  msg.error.reset();
  Line& line = w.Encode(msg);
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

void WriteLargeMessage(MessageWriter& w, std::int64_t n) {
  RequireInRange(w.Scenario(), n, kBodySizes);
  try {
    EncodeLargeMessageLine(w, n);
  } catch (const std::bad_alloc&) {
    // The room that could not be had was never taken, so the message
    // itself finds the little memory it needs.
    FailRun(w.Scenario(), Numbered("-b ", n, ": not enough memory for the line."),
            kNoMemoryExitStatus);
  }
  w.WriteLine(w.Out());
}

void WriteStderrFlood(MessageWriter& w, std::int64_t n) {
  // A count scenario writes nothing for a count of 0 or less.
  if (n <= 0) return;
  platform::io::Writer& err = w.Err();
  for (std::int64_t i = 0; i < n && !err.Gone(); ++i) (void)w.WriteBody(err, kStatusBody, i);
  (void)w.WriteBody(w.Out(), kOutputBody, n);
}

}  // namespace tools::varnlet
