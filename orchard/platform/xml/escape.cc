#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "orchard/platform/xml/xml.h"

namespace orchard::platform::xml {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool IsContinuation(unsigned char b, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
  return b >= lo && b <= hi;
}

// Decodes the well-formed UTF-8 sequence at the front of `s` (non-empty).
// Returns its length and stores the code point, or returns 0 when the first
// byte does not start a well-formed sequence (overlong forms, surrogates,
// code points past U+10FFFF and truncated sequences included).
std::size_t Decode(std::string_view s, char32_t& cp) {
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = at(0);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  // The range that the second byte must fall in, and the sequence length.
  unsigned char lo = 0x80, hi = 0xBF;
  std::size_t len;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;  // no overlong forms
    if (b0 == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (s.size() < len || !IsContinuation(at(1), lo, hi)) return 0;
  for (std::size_t i = 2; i < len; ++i) {
    if (!IsContinuation(at(i))) return 0;
  }
  char32_t value = b0 & (0xFFu >> (len + 1));
  for (std::size_t i = 1; i < len; ++i) value = (value << 6) | (at(i) & 0x3Fu);
  cp = value;
  return len;
}

// XML 1.0's Char production, for code points that well-formed UTF-8 can carry
// (so no surrogates).
bool IsXmlChar(char32_t cp) {
  if (cp < 0x20) return cp == 0x9 || cp == 0xA || cp == 0xD;
  return cp != 0xFFFE && cp != 0xFFFF;
}

// The escape for a code point that must not appear literally, or empty.
std::string_view EscapeFor(char32_t cp) {
  switch (cp) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&#34;";
    case '\'':
      return "&#39;";
    case '\t':
      return "&#x9;";
    case '\n':
      return "&#xA;";
    case '\r':
      return "&#xD;";
    default:
      return {};
  }
}

}  // namespace

void AppendEscapedText(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size());
  while (!text.empty()) {
    char32_t cp = 0;
    std::size_t len = Decode(text, cp);
    if (len == 0) {
      out += kReplacement;
      text.remove_prefix(1);
      continue;
    }
    if (std::string_view escape = EscapeFor(cp); !escape.empty()) {
      out += escape;
    } else if (!IsXmlChar(cp)) {
      out += kReplacement;
    } else {
      out += text.substr(0, len);
    }
    text.remove_prefix(len);
  }
}

}  // namespace orchard::platform::xml
