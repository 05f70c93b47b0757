// Strict UTF-8 decoding and hexadecimal digit values: the one reader of
// characters and hex digits, for every code that quotes, escapes, encodes
// or decodes text. Header only, so that any library may use it.
#pragma once

#include <cstddef>
#include <string_view>

namespace orchard::platform::strconv {

// One character decoded from UTF-8. `size` is its length in bytes, 0 when the
// bytes at that position start no valid sequence (then `code` is 0).
struct DecodedRune {
  char32_t code = 0;
  std::size_t size = 0;
};

// Decodes the character at the front of `text` strictly: overlong forms,
// surrogates (ED A0..BF), code points above U+10FFFF (F4 90.., F5..FF) and
// truncated sequences give size 0, as does an empty `text`. Safe from any
// thread.
inline DecodedRune DecodeRune(std::string_view text) {
  if (text.empty()) return {};
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = at(0);
  if (b0 < 0x80) return {b0, 1};
  // The sequence length, and the range of the second byte, which is where
  // overlong forms, surrogates and values past U+10FFFF show.
  std::size_t size = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    size = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    size = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    size = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {};
  }
  if (text.size() < size || at(1) < lo || at(1) > hi) return {};
  char32_t code = b0 & (0xFFU >> (size + 1));
  for (std::size_t i = 1; i < size; ++i) {
    if (i > 1 && (at(i) & 0xC0U) != 0x80U) return {};
    code = (code << 6) | (at(i) & 0x3FU);
  }
  return {code, size};
}

// The largest number of bytes EncodeRune writes.
inline constexpr std::size_t kMaxRuneSize = 4;

// Writes the UTF-8 bytes of `code` (REQUIRES: a scalar value, not a
// surrogate, at most U+10FFFF) at `out`, which has room for kMaxRuneSize
// bytes, and returns how many it wrote, 1 to 4. Safe from any thread.
inline std::size_t EncodeRune(char32_t code, char* out) {
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code >> 18));
  out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code & 0x3F));
  return 4;
}

// Whether `text` is valid UTF-8 throughout, as DecodeRune takes it. Safe
// from any thread.
inline bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t size = DecodeRune(text).size;
    if (size == 0) return false;
    text.remove_prefix(size);
  }
  return true;
}

// The value of hexadecimal digit `c` (0-9, a-f, A-F), or -1 for any other
// character. Safe from any thread.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace orchard::platform::strconv
