// A plain UTF-8 decoder and encoder for the fuzz targets' reference models,
// written apart from the library's own so that the two check each other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orchard::fuzz {

inline constexpr char32_t kReplacement = 0xFFFD;

// One step of decoding: the character at the front of a text, or an invalid
// byte.
struct Rune {
  char32_t code = kReplacement;  // the character; U+FFFD when !valid
  std::size_t size = 1;          // bytes taken: 1 to 4; always 1 when !valid
  bool valid = false;
};

// Decodes the front of `text` (not empty). A valid sequence is the shortest
// form of a Unicode scalar value (no surrogates, nothing above U+10FFFF);
// anything else takes one byte and is invalid, so each byte that is not part
// of a valid sequence is reported on its own.
Rune DecodeRune(std::string_view text);

// Appends `code` (a Unicode scalar value) in UTF-8.
void AppendUtf8(std::string& out, char32_t code);

// Whether `code` is a Unicode scalar value: at most U+10FFFF, no surrogate.
bool IsScalarValue(char32_t code);

// Whether `text` is entirely valid UTF-8.
bool IsValidUtf8(std::string_view text);

// The value of one hexadecimal digit of either case, or -1.
int HexValue(char c);

// `text` with each byte that is not part of a valid sequence replaced by
// U+FFFD.
std::string ReplaceInvalid(std::string_view text);

}  // namespace orchard::fuzz
