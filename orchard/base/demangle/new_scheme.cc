// The newer mangling scheme: escapes "..z" + 2, "..u" + 4 and "..U" + 8
// hexadecimal digits.
#include <utf8proc.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "orchard/base/demangle/demangle.h"
#include "orchard/base/demangle/internal/hexdigits.h"
#include "orchard/platform/strconv/utf8.h"

namespace orchard::base::demangle {
namespace {

constexpr std::int32_t kReplacementChar = 0xFFFD;

// Number of hexadecimal digits that follow escape letter `letter`, or 0 when
// it is no escape letter.
std::size_t EscapeDigits(char letter) {
  switch (letter) {
    case 'z':
      return 2;
    case 'u':
      return 4;
    case 'U':
      return 8;
    default:
      return 0;
  }
}

// Appends `code` in UTF-8, U+FFFD in place of a value that is no Unicode
// scalar value (negative, a surrogate, or above U+10FFFF).
void AppendChar(std::string& out, std::int32_t code) {
  if (!utf8proc_codepoint_valid(code)) code = kReplacementChar;
  utf8proc_uint8_t buf[4];
  utf8proc_ssize_t n = utf8proc_encode_char(code, buf);
  out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

}  // namespace

namespace internal {

std::optional<std::int32_t> HexDigitsToRune(std::string_view digits) {
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  // The magnitude may reach 2^31 for a negative value; stop as soon as it
  // passes that, so any number of leading zeros is fine and nothing overflows.
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  for (char c : digits) {
    int v = platform::strconv::HexDigitValue(c);
    if (v < 0) return std::nullopt;
    magnitude = magnitude * 16 + v;
    if (magnitude > kLimit) return std::nullopt;
  }
  if (negative) return static_cast<std::int32_t>(-magnitude);
  if (magnitude == kLimit) return std::nullopt;
  return static_cast<std::int32_t>(magnitude);
}

}  // namespace internal

std::string NewDemangle(std::string_view mangled_name) {
  std::string out;
  out.reserve(mangled_name.size());
  const std::size_t size = mangled_name.size();
  std::size_t i = 0;
  while (i < size) {
    std::size_t digits = 0;
    if (i + 2 < size && mangled_name[i] == '.' && mangled_name[i + 1] == '.') {
      digits = EscapeDigits(mangled_name[i + 2]);
      if (i + 3 + digits > size) digits = 0;  // no room: not an escape
    }
    if (digits == 0) {
      AppendChar(out, static_cast<unsigned char>(mangled_name[i]));
      ++i;
      continue;
    }
    std::optional<std::int32_t> code =
        internal::HexDigitsToRune(mangled_name.substr(i + 3, digits));
    if (!code || *code == kReplacementChar) return std::string(mangled_name);
    AppendChar(out, *code);
    i += 3 + digits;
  }
  return out;
}

}  // namespace orchard::base::demangle
