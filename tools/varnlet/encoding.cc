// The encoding hazards: bytes in a JSON string that a strict reader refuses,
// or that some readers take for the end of a line, put raw into the
// encoder's line, past the escaping or replacing it would do.
#include <string>
#include <string_view>

#include "tools/varnlet/hazards.h"
#include "tools/varnlet/line.h"
#include "tools/varnlet/writer.h"

namespace tools::varnlet {
namespace {

// Writes the line of a message whose body is `head`, then the raw `bytes`,
// then " <n>." on standard output.
void WriteWithRawBytes(MessageWriter& w, std::string_view head, std::string_view bytes,
                       std::int64_t n) {
  const std::string prefix = std::string(head) + ' ';
  Line& line = w.EncodeBody({prefix, "."}, n);
  constexpr std::string_view kBody = "\"body\":\"";
  line.Insert(line.Text().find(kBody) + kBody.size() + head.size(), bytes);
  line.Append("\n");
  w.WriteLine(w.Out());
}

}  // namespace

void WriteLineSeparators(MessageWriter& w, std::int64_t n) {
  // U+2028 LINE SEPARATOR and U+2029 PARAGRAPH SEPARATOR.
  WriteWithRawBytes(w, "Line separators: ", "\xe2\x80\xa8 \xe2\x80\xa9", n);
}

void WriteInvalidUtf8(MessageWriter& w, std::int64_t n) {
  // A byte that is never UTF-8, a lead byte followed by no continuation
  // byte, and the encoded surrogate U+D800.
  WriteWithRawBytes(w, "Not UTF-8: ", "\xff \xc3\x28 \xed\xa0\x80", n);
}

void WriteNulByte(MessageWriter& w, std::int64_t n) {
  using std::string_view_literals::operator""sv;
  WriteWithRawBytes(w, "A NUL byte: ", "\0"sv, n);
}

}  // namespace tools::varnlet
