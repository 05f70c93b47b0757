/*
 * Decodes one character at a time, taking the length from the first byte and judging the value
 * once it is complete. The validity test and the replacement both walk a text by repeating that
 * step, moving on by the size it reports. This size is at least 1 even for an invalid byte, so
 * both loops end. They also stop at empty text, which the decoder cannot take because it reads the
 * first byte unasked.
 */
#include "fuzz/utf8.h"

namespace orchard::fuzz {

Rune DecodeRune(std::string_view text) {
  const auto b0 = static_cast<unsigned char>(text[0]);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t size = 0;
  char32_t code = 0;
  // The smallest value that needs this length: C0 AF assembles to 0x2F, below 0x80, and is refused
  // as overlong.
  char32_t min = 0;
  if ((b0 & 0xE0U) == 0xC0U) {
    size = 2;
    code = b0 & 0x1FU;
    min = 0x80;
  } else if ((b0 & 0xF0U) == 0xE0U) {
    size = 3;
    code = b0 & 0x0FU;
    min = 0x800;
  } else if ((b0 & 0xF8U) == 0xF0U) {
    size = 4;
    code = b0 & 0x07U;
    min = 0x10000;
  } else {
    // A default Rune is invalid and one byte long. Stray continuation bytes and F8 to FF end here.
    return {};
  }
  if (text.size() < size) return {};
  for (std::size_t i = 1; i < size; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0U) != 0x80U) return {};
    code = (code << 6) | (b & 0x3FU);
  }
  // Judged on the whole value: overlong forms, surrogates and values past
  // U+10FFFF are all invalid.
  if (code < min || !IsScalarValue(code)) return {};
  return {code, size, true};
}

bool IsScalarValue(char32_t code) {
  return code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
}

void AppendUtf8(std::string& out, char32_t code) {
  auto byte = [&out](char32_t b) { out += static_cast<char>(static_cast<unsigned char>(b)); };
  if (code < 0x80) {
    byte(code);
  } else if (code < 0x800) {
    // U+00B5 gives C2 B5: the top bits 2 go into the lead byte, the low six into the next.
    byte(0xC0 | (code >> 6));
    byte(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    byte(0xE0 | (code >> 12));
    byte(0x80 | ((code >> 6) & 0x3F));
    byte(0x80 | (code & 0x3F));
  } else {
    byte(0xF0 | (code >> 18));
    byte(0x80 | ((code >> 12) & 0x3F));
    byte(0x80 | ((code >> 6) & 0x3F));
    byte(0x80 | (code & 0x3F));
  }
}

bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    Rune r = DecodeRune(text);
    if (!r.valid) return false;
    text.remove_prefix(r.size);
  }
  return true;
}

std::string ReplaceInvalid(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    Rune r = DecodeRune(text);
    // An invalid Rune already carries U+FFFD as its code, so both cases take the same path.
    AppendUtf8(out, r.code);
    text.remove_prefix(r.size);
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace orchard::fuzz
