// The JSON text of plain values, in the one compact form this tool writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tools::outputmessage {

// Appends `s` to `out` as a JSON string in double quotes. A double quote
// and a backslash get a backslash before them; line feed, carriage return
// and tab are written as \n, \r and \t; every other byte below 0x20 and the
// characters <, > and & as \u00xx with lower-case hex digits; U+2028 and
// U+2029 as \u2028 and \u2029; each byte that is not part of a valid UTF-8
// sequence as \ufffd (overlong forms, surrogates and values above U+10FFFF
// are not valid). Everything else, DEL and non-ASCII characters included, is
// copied unchanged. Any input is accepted; the result is valid UTF-8 and
// holds no raw line feed. Safe from any thread.
void AppendJSONString(std::string& out, std::string_view s);

// The most bytes the JSON string of a text of `size` bytes takes: every byte
// escaped to six, and the two quotes.
constexpr std::size_t MaxJSONStringSize(std::size_t size) { return 6 * size + 2; }

// Room for the JSON string of `s` measured by one scan of it: its size and
// the two quotes, plus five bytes for each byte that is not copied as it is
// (one that is escaped, or that starts or continues a multi-byte sequence).
// Exact for a text with nothing to escape, never more than
// MaxJSONStringSize(s.size()). Safe from any thread.
std::size_t JSONStringRoom(std::string_view s);

// Writes the JSON string of `s`, as AppendJSONString does, at `p` and returns
// the end of what it wrote. REQUIRES: `p` has room for
// MaxJSONStringSize(s.size()) bytes, or JSONStringRoom(s). Safe from any
// thread.
char* PutJSONString(char* p, std::string_view s);

// The most bytes the decimal text of a signed 64-bit integer takes.
inline constexpr std::size_t kMaxJSONIntSize = 20;

// Writes `v` in decimal, with a leading minus sign when negative, at `p` and
// returns the end of what it wrote. REQUIRES: `p` has room for
// kMaxJSONIntSize bytes. Safe from any thread.
char* PutJSONInt(char* p, std::int64_t v);

}  // namespace tools::outputmessage
