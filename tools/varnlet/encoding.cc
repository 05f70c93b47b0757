// The encoding hazards: bytes in a JSON string that a strict reader refuses,
// or that some readers take for the end of a line, written raw, past the
// encoder that would escape or replace them.
#include <string>
#include <string_view>

#include "orchard/platform/io/io.h"
#include "tools/varnlet/hazard_lines.h"
#include "tools/varnlet/hazards.h"
#include "tools/varnlet/line.h"

namespace tools::varnlet {

namespace platform = orchard::platform;
namespace {

// Writes the line of a message whose body is `head`, then the raw `bytes`,
// then " <n>." on standard output.
void WriteWithRawBytes(std::string_view head, std::string_view bytes, std::int64_t n) {
  Line& line = EncodeBodyLine(std::string(head) + ' ', n, ".");
  constexpr std::string_view kBody = "\"body\":\"";
  line.Insert(line.Text().find(kBody) + kBody.size() + head.size(), bytes);
  WriteLineIgnoringFailure(platform::io::Stdout(), line);
}

}  // namespace

void WriteLineSeparators(std::int64_t n) {
  // U+2028 LINE SEPARATOR and U+2029 PARAGRAPH SEPARATOR.
  WriteWithRawBytes("Line separators: ", "\xe2\x80\xa8 \xe2\x80\xa9", n);
}

void WriteInvalidUtf8(std::int64_t n) {
  // A byte that is never UTF-8, a lead byte followed by no continuation
  // byte, and the encoded surrogate U+D800.
  WriteWithRawBytes("Not UTF-8: ", "\xff \xc3\x28 \xed\xa0\x80", n);
}

void WriteNulByte(std::int64_t n) {
  using std::string_view_literals::operator""sv;
  WriteWithRawBytes("A NUL byte: ", "\0"sv, n);
}

}  // namespace tools::varnlet
