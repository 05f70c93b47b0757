// UTF-8 as transcripts take it: the strings of the parser and the writes
// the writer gives as text rather than base64.
#pragma once

#include <cstddef>
#include <string_view>

namespace tools::transcript {

// The length of the valid UTF-8 sequence at the start of `s`, or 0 when
// there is none (`s` empty, a stray continuation byte, an overlong form, a
// surrogate, a value above U+10FFFF, a sequence cut short). Safe from any
// thread.
std::size_t Utf8SequenceSize(std::string_view s);

// Whether `bytes` is valid UTF-8 throughout. Safe from any thread.
bool IsUtf8(std::string_view bytes);

}  // namespace tools::transcript
