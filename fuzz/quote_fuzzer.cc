// Fuzz target: the %q form. Quote's output must be a double-quoted literal,
// printable and valid UTF-8, that an unquoter written here (\xhh gives the
// raw byte) turns back into the input exactly; and it must equal a quoter
// written here from the quoting rules.
#include <utf8proc.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "fuzz/utf8.h"
#include "orchard/platform/strconv/strconv.h"

namespace orchard::fuzz {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Printable: Unicode letters, marks, numbers, punctuation and symbols, and
// the ASCII space. Decided from the first letter of the category's
// two-letter name (L, M, N, P or S), not from a list of categories, so that
// a category missing from or added to the quoter's own list shows here.
bool IsPrintable(char32_t code) {
  if (code == ' ') return true;
  const char* const name = utf8proc_category_string(static_cast<utf8proc_int32_t>(code));
  return name != nullptr && std::string_view("LMNPS").find(name[0]) != std::string_view::npos;
}

void AppendHex(std::string& out, char letter, char32_t value, int digits) {
  out += '\\';
  out += letter;
  for (int i = digits - 1; i >= 0; --i) out += kHex[(value >> (4 * i)) & 0xF];
}

std::string ReferenceQuote(std::string_view s) {
  std::string out = "\"";
  while (!s.empty()) {
    const Rune r = DecodeRune(s);
    const std::string_view raw = s.substr(0, r.size);
    s.remove_prefix(r.size);
    if (!r.valid) {
      AppendHex(out, 'x', static_cast<unsigned char>(raw[0]), 2);
      continue;
    }
    switch (r.code) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\a':
        out += "\\a";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\v':
        out += "\\v";
        continue;
      default:
        break;
    }
    if (IsPrintable(r.code)) {
      out += raw;
    } else if (r.code < 0x20 || r.code == 0x7F) {
      AppendHex(out, 'x', r.code, 2);
    } else if (r.code < 0x10000) {
      AppendHex(out, 'u', r.code, 4);
    } else {
      AppendHex(out, 'U', r.code, 8);
    }
  }
  out += '"';
  return out;
}

// Reads `digits` hex digits from the front of `s`.
std::optional<char32_t> ReadHex(std::string_view& s, std::size_t digits) {
  if (s.size() < digits) return std::nullopt;
  char32_t value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    int d = HexValue(s[i]);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<char32_t>(d);
  }
  s.remove_prefix(digits);
  return value;
}

// Turns a quoted literal back into its bytes: \xhh is the raw byte, \u and
// \U a character in UTF-8, the letter escapes their control characters.
// Nothing when `quoted` is not one literal of that form, or holds a raw
// character that is not printable.
std::optional<std::string> Unquote(std::string_view quoted) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  std::string_view s = quoted.substr(1, quoted.size() - 2);
  std::string out;
  while (!s.empty()) {
    const Rune r = DecodeRune(s);
    if (!r.valid || r.code == '"' || !IsPrintable(r.code)) return std::nullopt;
    if (r.code != '\\') {
      out += s.substr(0, r.size);
      s.remove_prefix(r.size);
      continue;
    }
    s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    const char letter = s.front();
    s.remove_prefix(1);
    constexpr std::string_view kLetters = "abfnrtv";
    constexpr std::string_view kControls = "\a\b\f\n\r\t\v";
    if (letter == '"' || letter == '\\') {
      out += letter;
    } else if (std::size_t i = kLetters.find(letter); i != std::string_view::npos) {
      out += kControls[i];
    } else if (letter == 'x') {
      std::optional<char32_t> byte = ReadHex(s, 2);
      if (!byte) return std::nullopt;
      out += static_cast<char>(static_cast<unsigned char>(*byte));
    } else if (letter == 'u' || letter == 'U') {
      std::optional<char32_t> code = ReadHex(s, letter == 'u' ? 4 : 8);
      if (!code || !IsScalarValue(*code)) return std::nullopt;
      AppendUtf8(out, *code);
    } else {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace
}  // namespace orchard::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orchard::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string shown = Shown(input);

  const std::string quoted = orchard::platform::strconv::Quote(input);
  FUZZ_CHECK(IsValidUtf8(quoted), shown + " quoted as invalid UTF-8");
  const std::optional<std::string> back = Unquote(quoted);
  FUZZ_CHECK(back.has_value(), shown + " quoted as no literal: " + Shown(quoted));
  FUZZ_CHECK(*back == input, shown + " unquotes as " + Shown(*back));

  const std::string reference = ReferenceQuote(input);
  FUZZ_CHECK(quoted == reference,
             shown + " quoted as " + Shown(quoted) + ", want " + Shown(reference));

  // AppendQuoted is Quote appended to what the buffer holds.
  std::string appended = "x=";
  orchard::platform::strconv::AppendQuoted(appended, input);
  FUZZ_CHECK(appended == "x=" + quoted, shown + ": AppendQuoted differs from Quote");
  return 0;
}
