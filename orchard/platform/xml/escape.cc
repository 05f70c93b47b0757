#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "orchard/platform/strconv/utf8.h"
#include "orchard/platform/xml/xml.h"

namespace orchard::platform::xml {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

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
    const strconv::DecodedRune rune = strconv::DecodeRune(text);
    const char32_t cp = rune.code;
    const std::size_t len = rune.size;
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
