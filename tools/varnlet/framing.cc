// The framing hazards: lines that end oddly, lines that are not JSON, lines
// with nothing on them, and lines that arrive in pieces.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "orchard/platform/io/io.h"
#include "tools/varnlet/hazards.h"
#include "tools/varnlet/line.h"
#include "tools/varnlet/writer.h"

namespace tools::varnlet {

namespace platform = orchard::platform;
namespace {

// Writes the messages i = 0 ... n-1 on standard output, each ended by what
// `ending(i)` gives, with what `between()` gives before each message but the
// first.
template <typename Ending, typename Between>
void WriteFramed(MessageWriter& w, std::int64_t n, Ending ending, Between between) {
  platform::io::Writer& out = w.Out();
  for (std::int64_t i = 0; i < n && !out.Gone(); ++i) {
    if (i > 0) between();
    w.EncodeBody(kOutputBody, i).Append(ending(i));
    w.WriteLine(out);
  }
}

void Nothing() {}

}  // namespace

void WriteNoFinalNewline(MessageWriter& w, std::int64_t n) {
  WriteFramed(
      w, n, [n](std::int64_t i) { return i == n - 1 ? "" : "\n"; }, Nothing);
}

void WriteNotJson(MessageWriter& w, std::int64_t n) {
  platform::io::Writer& out = w.Out();
  for (std::int64_t i = 0; i < n && !out.Gone(); ++i) {
    Line& line = w.EncodeBody(kOutputBody, i);
    // Where the same line is cut: right after its body member, comma
    // included.
    const std::size_t body_end = line.Text().find("\",", line.Text().find("\"body\":\"")) + 2;
    line.Append("\n");
    w.WriteLine(out);
    line.Cut(body_end);
    line.Append("\n");
    w.WriteLine(out);
    (void)out.Write("garbage\n");
  }
}

void WriteCrlf(MessageWriter& w, std::int64_t n) {
  WriteFramed(
      w, n, [](std::int64_t) { return "\r\n"; }, Nothing);
}

void WriteBlankLines(MessageWriter& w, std::int64_t n) {
  WriteFramed(
      w, n, [](std::int64_t) { return "\n"; },
      [&w] {
        (void)w.Out().Write("\n");
        (void)w.Out().Write("  \t\n");
      });
}

void WriteSplitUtf8(MessageWriter& w, std::int64_t n) {
  // A 2-, a 3- and a 4-byte character (e acute, the euro sign, the G
  // clef), each cut after one byte more than the one before.
  constexpr std::string_view kChars[] = {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9d\x84\x9e"};
  constexpr BodyText kSplitBody{"Split UTF-8: \xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e ", "."};
  platform::io::Writer& out = w.Out();
  for (std::int64_t i = 0; i < n && !out.Gone(); ++i) {
    Line& line = w.EncodeBody(kSplitBody, i);
    std::array<std::size_t, std::size(kChars)> cuts{};
    std::size_t at = 0;
    for (std::size_t c = 0; c < cuts.size(); ++c) {
      at = line.Text().find(kChars[c], at);
      cuts[c] = at + c + 1;
    }
    line.Append("\n");
    w.WriteLineInPieces(out, cuts, kSplitPause);
  }
}

void WriteSplitCrlf(MessageWriter& w, std::int64_t n) {
  platform::io::Writer& out = w.Out();
  for (std::int64_t i = 0; i < n && !out.Gone(); ++i) {
    Line& line = w.EncodeBody(kOutputBody, i);
    line.Append("\r\n");
    const std::size_t cuts[] = {line.Text().size() - 1};
    w.WriteLineInPieces(out, cuts, kSplitPause);
  }
}

void WriteBuffered(MessageWriter& w, std::int64_t n) {
  platform::io::Writer& out = w.Out();
  std::array<char, kBufferedBlock> block;
  std::size_t used = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    Line& line = w.EncodeBody(kOutputBody, i);
    line.Append("\n");
    for (std::string_view text = line.Text(); !text.empty();) {
      const std::size_t take = std::min(text.size(), block.size() - used);
      std::memcpy(block.data() + used, text.data(), take);
      used += take;
      text.remove_prefix(take);
      if (used == block.size()) {
        if (out.Write({block.data(), used}) && out.Gone()) return;
        used = 0;
      }
    }
  }
  // What is left in the buffer goes out at exit, as a program's buffered
  // stream is flushed when it exits.
  if (used > 0) (void)out.Write({block.data(), used});
}

}  // namespace tools::varnlet
