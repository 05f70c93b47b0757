// The framing hazards: lines that end oddly, lines that are not JSON, and
// lines with nothing on them.
#include <string>

#include "orchard/platform/io/io.h"
#include "tools/varnlet/hazard_lines.h"
#include "tools/varnlet/hazards.h"

namespace tools::varnlet {

namespace platform = orchard::platform;
namespace {

// Writes the messages i = 0 ... n-1 on standard output, each ended by what
// `ending(i)` gives, with what `between()` gives before each message but the
// first.
template <typename Ending, typename Between>
void WriteFramed(std::int64_t n, Ending ending, Between between) {
  platform::io::Writer& out = platform::io::Stdout();
  for (std::int64_t i = 0; i < n && !out.Gone(); ++i) {
    if (i > 0) between();
    std::string line = OutputText(i);
    line += ending(i);
    WriteIgnoringFailure(out, line);
  }
}

void Nothing() {}

}  // namespace

void WriteNoFinalNewline(std::int64_t n) {
  WriteFramed(
      n, [n](std::int64_t i) { return i == n - 1 ? "" : "\n"; }, Nothing);
}

void WriteNotJson(std::int64_t n) {
  platform::io::Writer& out = platform::io::Stdout();
  for (std::int64_t i = 0; i < n && !out.Gone(); ++i) {
    const std::string line = OutputText(i);
    WriteIgnoringFailure(out, line + "\n");
    // The same line cut right after its body member, comma included.
    const std::size_t body_end = line.find("\",", line.find("\"body\":\"")) + 2;
    WriteIgnoringFailure(out, line.substr(0, body_end) + "\n");
    WriteIgnoringFailure(out, "garbage\n");
  }
}

void WriteCrlf(std::int64_t n) {
  WriteFramed(
      n, [](std::int64_t) { return "\r\n"; }, Nothing);
}

void WriteBlankLines(std::int64_t n) {
  WriteFramed(
      n, [](std::int64_t) { return "\n"; },
      [] {
        WriteIgnoringFailure(platform::io::Stdout(), "\n");
        WriteIgnoringFailure(platform::io::Stdout(), "  \t\n");
      });
}

}  // namespace tools::varnlet
