#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "orchard/platform/strconv/strconv.h"
#include "orchard/platform/strconv/utf8.h"

namespace orchard::platform::strconv {
namespace {

constexpr std::string_view kSyntaxReason = "invalid syntax";
constexpr std::string_view kRangeReason = "value out of range";

// The value of `c` as a digit of base `base`, or -1.
int DigitValue(char c, int base) {
  const int d = HexDigitValue(c);
  return d < base ? d : -1;
}

// The base prefix at the front of an unsigned number: its base, and how many
// characters it takes (0 for plain octal and decimal, whose leading 0, if
// any, is a digit).
struct Prefix {
  int base = 10;
  std::size_t size = 0;
};

Prefix ReadPrefix(std::string_view s) {
  if (s[0] != '0') return {10, 0};
  if (s.size() >= 3) {
    switch (s[1]) {
      case 'x':
      case 'X':
        return {16, 2};
      case 'b':
      case 'B':
        return {2, 2};
      case 'o':
      case 'O':
        return {8, 2};
      default:
        break;
    }
  }
  return {8, 0};
}

// Every underscore in `digits` stands between two digits, or between the
// base prefix (when `after_prefix`) and a digit. `digits` holds only digits
// and underscores.
bool UnderscoresOK(std::string_view digits, bool after_prefix) {
  bool prev_is_digit = after_prefix;  // a prefix counts as a digit here
  for (char c : digits) {
    if (c == '_') {
      if (!prev_is_digit) return false;
      prev_is_digit = false;
    } else {
      prev_is_digit = true;
    }
  }
  return prev_is_digit;
}

enum class Outcome { kOK, kSyntax, kRange };

// Reads the magnitude of an unsigned number without sign. REQUIRES: s is not
// empty.
Outcome ReadMagnitude(std::string_view s, std::uint64_t* magnitude) {
  const Prefix prefix = ReadPrefix(s);
  const std::string_view digits = s.substr(prefix.size);
  const auto base = static_cast<std::uint64_t>(prefix.base);
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t n = 0;
  bool saw_underscore = false;
  for (char c : digits) {
    if (c == '_') {
      saw_underscore = true;
      continue;
    }
    const int d = DigitValue(c, prefix.base);
    if (d < 0) return Outcome::kSyntax;
    const auto digit = static_cast<std::uint64_t>(d);
    if (n > (kMax - digit) / base) return Outcome::kRange;
    n = n * base + digit;
  }
  if (saw_underscore && !UnderscoresOK(digits, prefix.size > 0)) return Outcome::kSyntax;
  *magnitude = n;
  return Outcome::kOK;
}

// Reads the integer grammar shared by ParseInt and ParseUint: an optional
// sign, then an unsigned number. `*negative` tells the sign.
Outcome ReadSigned(std::string_view s, bool* negative, std::uint64_t* magnitude) {
  *negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    *negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return Outcome::kSyntax;
  return ReadMagnitude(s, magnitude);
}

// ParseInt and ParseUint for the 64-bit integer type T, `func` naming the
// function in errors: the integer grammar read into T. A number out of T's
// range gives the bound on its side ("-0" is zero, in range for both).
template <typename T>
errors::Error ParseInteger(std::string_view func, std::string_view text, T* out) {
  constexpr T kMin = std::numeric_limits<T>::min();
  constexpr T kMax = std::numeric_limits<T>::max();
  // The largest magnitude in range on each side of zero: below it, that of
  // the minimum (2^63, one more than the maximum, for a signed T; 0 for an
  // unsigned one).
  constexpr std::uint64_t kMaxPositive = static_cast<std::uint64_t>(kMax);
  constexpr std::uint64_t kMaxNegative = std::is_signed_v<T> ? kMaxPositive + 1 : 0;

  *out = 0;
  bool negative = false;
  std::uint64_t magnitude = 0;
  const Outcome outcome = ReadSigned(text, &negative, &magnitude);
  if (outcome == Outcome::kSyntax) return ParseError(func, text, kSyntaxReason);
  if (outcome == Outcome::kRange || magnitude > (negative ? kMaxNegative : kMaxPositive)) {
    *out = negative ? kMin : kMax;
    return ParseError(func, text, kRangeReason);
  }
  // Negating in unsigned arithmetic keeps -2^63 representable.
  *out = static_cast<T>(negative ? ~magnitude + 1 : magnitude);
  return {};
}

}  // namespace

errors::Error ParseError(std::string_view func, std::string_view input, std::string_view reason) {
  std::string text(func);
  text += ": parsing ";
  AppendQuoted(text, input);
  text += ": ";
  text += reason;
  return errors::New(std::move(text));
}

errors::Error ParseBool(std::string_view text, bool* out) {
  static constexpr std::string_view kTrue[] = {"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::string_view kFalse[] = {"0", "f", "F", "FALSE", "false", "False"};
  *out = false;
  for (std::string_view t : kTrue) {
    if (text == t) {
      *out = true;
      return {};
    }
  }
  for (std::string_view f : kFalse) {
    if (text == f) return {};
  }
  return ParseError("strconv.ParseBool", text, kSyntaxReason);
}

errors::Error ParseInt(std::string_view text, std::int64_t* out) {
  return ParseInteger("strconv.ParseInt", text, out);
}

errors::Error ParseUint(std::string_view text, std::uint64_t* out) {
  return ParseInteger("strconv.ParseUint", text, out);
}

}  // namespace orchard::platform::strconv
