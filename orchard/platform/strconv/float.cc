// Floating-point numbers read from and written as text.
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include "orchard/platform/strconv/strconv.h"

namespace orchard::platform::strconv {
namespace {

constexpr std::string_view kFunc = "strconv.ParseFloat";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `s` equals `word` (lower case) in any mixture of case.
bool EqualsIgnoringCase(std::string_view s, std::string_view word) {
  if (s.size() != word.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
    if (c != word[i]) return false;
  }
  return true;
}

// Whether `s` (without sign) is a decimal number: digits with at most one
// point and at least one digit, then optionally e or E, a sign and digits.
bool IsDecimal(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsDigit(s[i])) ++i;
  std::size_t digits = i;
  if (i < s.size() && s[i] == '.') {
    const std::size_t point = ++i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    digits += i - point;
  }
  if (digits == 0) return false;
  if (i == s.size()) return true;
  if (s[i] != 'e' && s[i] != 'E') return false;
  ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i == s.size()) return false;
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i == s.size();
}

}  // namespace

errors::Error ParseFloat(std::string_view text, double* out) {
  *out = 0;
  std::string_view s = text;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (EqualsIgnoringCase(s, "inf") || EqualsIgnoringCase(s, "infinity")) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    *out = negative ? -kInf : kInf;
    return {};
  }
  if (!IsDecimal(s)) return ParseError(kFunc, text, "invalid syntax");
  double magnitude = 0;
  const std::from_chars_result result = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  if (result.ec == std::errc::result_out_of_range) {
    return ParseError(kFunc, text, "value out of range");
  }
  if (result.ec != std::errc() || result.ptr != s.data() + s.size()) {
    return ParseError(kFunc, text, "invalid syntax");
  }
  *out = negative ? -magnitude : magnitude;
  return {};
}

std::string FormatFloat(double value) {
  if (std::isnan(value)) return "NaN";
  std::array<char, 32> buffer{};
  const std::to_chars_result result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace orchard::platform::strconv
