/*
 * Writes any bytes as one unambiguous quoted text and tells whether a name needs that.
 * AppendQuoted takes the input one character at a time from the front: bytes that do not decode
 * become \x escapes, printable characters are copied, and the rest are escaped by code. Quote and
 * QuoteIfNeeded build on it, while HasBlank walks the text by the same decoding but looks only for
 * blanks.
 */
#include <utf8proc.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "orchard/platform/strconv/strconv.h"
#include "orchard/platform/strconv/utf8.h"

namespace orchard::platform::strconv {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The ASCII space is let through first because its category, the space separators, is otherwise
// refused; so U+00A0 is escaped while a plain space is not.
bool IsPrint(char32_t code) {
  if (code == U' ') return true;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(code))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
    case UTF8PROC_CATEGORY_PC:
    case UTF8PROC_CATEGORY_PD:
    case UTF8PROC_CATEGORY_PS:
    case UTF8PROC_CATEGORY_PE:
    case UTF8PROC_CATEGORY_PI:
    case UTF8PROC_CATEGORY_PF:
    case UTF8PROC_CATEGORY_PO:
    case UTF8PROC_CATEGORY_SM:
    case UTF8PROC_CATEGORY_SC:
    case UTF8PROC_CATEGORY_SK:
    case UTF8PROC_CATEGORY_SO:
      return true;
    default:
      return false;
  }
}

// Appends a backslash, `letter` and the low `digits` hex digits of `value`.
void AppendHexEscape(std::string& out, char letter, std::uint32_t value, int digits) {
  out += '\\';
  out += letter;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    out += kHexDigits[(value >> shift) & 0xfU];
  }
}

// Appends the escape of a character that is not printable.
void AppendEscapedCode(std::string& out, char32_t code) {
  // Control characters with a letter escape of their own, and the letters.
  constexpr std::string_view kNamed = "\a\b\f\n\r\t\v";
  // Each letter stands at the index of its control character in kNamed, so the two must keep the
  // same order.
  constexpr std::string_view kLetters = "abfnrtv";
  // Without this bound the cast to char could cut U+200B to 0x0b and write it as \v.
  if (code < 0x80) {
    const std::size_t i = kNamed.find(static_cast<char>(code));
    if (i != std::string_view::npos) {
      out += '\\';
      out += kLetters[i];
      return;
    }
  }
  const auto value = static_cast<std::uint32_t>(code);
  if (value < 0x20 || value == 0x7f) {
    AppendHexEscape(out, 'x', value, 2);
  } else if (value < 0x10000) {
    AppendHexEscape(out, 'u', value, 4);
  } else {
    AppendHexEscape(out, 'U', value, 8);
  }
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view text) {
  // This may move the buffer, so text must not view into out.
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  while (!text.empty()) {
    const DecodedRune d = DecodeRune(text);
    if (d.size == 0) {
      AppendHexEscape(out, 'x', static_cast<unsigned char>(text[0]), 2);
      // Drops only the one bad byte and decodes afresh from the next: e2 82 41 becomes \xe2\x82A.
      text.remove_prefix(1);
      continue;
    }
    if (d.code == U'"' || d.code == U'\\') {
      out += '\\';
      out += static_cast<char>(d.code);
    } else if (IsPrint(d.code)) {
      out.append(text.substr(0, d.size));
    } else {
      AppendEscapedCode(out, d.code);
    }
    text.remove_prefix(d.size);
  }
  out += '"';
}

bool HasBlank(std::string_view text) {
  // Tab, carriage return, vertical tab and form feed are control characters, not space separators,
  // so the loop below would miss them.
  if (text.find_first_of(" \t\r\v\f") != std::string_view::npos) return true;
  while (!text.empty()) {
    const DecodedRune d = DecodeRune(text);
    if (d.size == 0) {
      text.remove_prefix(1);
      continue;
    }
    if (utf8proc_category(static_cast<utf8proc_int32_t>(d.code)) == UTF8PROC_CATEGORY_ZS) {
      return true;
    }
    text.remove_prefix(d.size);
  }
  return false;
}

std::string Quote(std::string_view text) {
  std::string out;
  AppendQuoted(out, text);
  return out;
}

std::string QuoteIfNeeded(std::string_view name) {
  std::string quoted = Quote(name);
  const bool blank_edge = !name.empty() && (name.front() == ' ' || name.back() == ' ');
  // Every escape is longer than the bytes it replaces, so a result exactly two longer, for the
  // quotes, means nothing was escaped. The three bytes a, tab, b give 6, not 5, and stay quoted.
  if (!name.empty() && !blank_edge && quoted.size() == name.size() + 2) return std::string(name);
  return quoted;
}

}  // namespace orchard::platform::strconv
