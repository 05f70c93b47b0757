#include "tools/transcript/json_cursor.h"

#include <algorithm>

#include "orchard/platform/strconv/strconv.h"

namespace tools::transcript {

namespace strconv = orchard::platform::strconv;

namespace {

// The most characters of a text or a number that a refusal echoes: a line
// may hold megabytes of one, and the refusal stays a line to read.
constexpr std::size_t kMaxEchoed = 64;

// The length in bytes of the first kMaxEchoed characters of `text` (a byte
// that is not UTF-8 counting as one), or all of it when it has no more.
std::size_t EchoedSize(std::string_view text) {
  std::size_t size = 0;
  for (std::size_t chars = 0; chars < kMaxEchoed && size < text.size(); ++chars) {
    size += std::max<std::size_t>(strconv::DecodeRune(text.substr(size)).size, 1);
  }
  return size;
}

}  // namespace

// A name or a text as the refusals show it: quoted and escaped as every
// one-line message of the tools shows a text, so that the refusal stays
// one line and shows an invisible character or a control as an escape; a
// long one cut.
std::string Quoted(std::string_view text) {
  const std::size_t size = EchoedSize(text);
  if (size == text.size()) return strconv::Quote(text);
  return strconv::Quote(text.substr(0, size)) + "...";
}

std::string_view JsonCursor::KindHere() const {
  switch (Peek()) {
    case '"':
      return "a string";
    case '{':
      return "an object";
    case '[':
      return "an array";
    case 't':
    case 'f':
      return "a boolean";
    case 'n':
      return "null";
    default:
      return (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) ? "a number" : "";
  }
}

bool JsonCursor::String(std::string_view member, std::string& text) {
  SkipBlanks();
  if (Peek() != '"') return WrongType(member, "a string");
  ++pos_;
  AppendTo sink{text};
  return StringBody(sink);
}

bool JsonCursor::Hex4(std::uint32_t* value) {
  *value = 0;
  for (int i = 0; i < 4; ++i, ++pos_) {
    if (AtEnd()) return NotJson("a \\u escape needs four hexadecimal digits");
    const int d = strconv::HexDigitValue(s_[pos_]);
    if (d < 0) return NotJson("a \\u escape needs four hexadecimal digits");
    *value = (*value << 4) | static_cast<std::uint32_t>(d);
  }
  return true;
}

bool JsonCursor::Integer(std::string_view member, std::int64_t low, std::int64_t high,
                         std::int64_t* value) {
  SkipBlanks();
  if (KindHere() != "a number") return WrongType(member, "an integer");
  const std::size_t start = pos_;
  const bool negative = Peek() == '-';
  if (negative) ++pos_;
  if (Peek() < '0' || Peek() > '9') return NotJson("a digit expected");
  const std::size_t digits = pos_;
  while (Peek() >= '0' && Peek() <= '9') ++pos_;
  if (s_[digits] == '0' && pos_ - digits > 1) {
    pos_ = digits;
    return NotJson("a number with a leading zero");
  }
  const std::size_t digits_end = pos_;
  std::size_t fraction_start = pos_;
  std::size_t fraction_end = pos_;
  if (Peek() == '.') {
    ++pos_;
    if (Peek() < '0' || Peek() > '9') return NotJson("a digit expected");
    fraction_start = pos_;
    while (Peek() >= '0' && Peek() <= '9') ++pos_;
    fraction_end = pos_;
  }
  // The exponent, saturated far beyond any that leaves a value in range.
  std::int64_t exponent = 0;
  if (Peek() == 'e' || Peek() == 'E') {
    ++pos_;
    const bool exponent_negative = Peek() == '-';
    if (Peek() == '+' || Peek() == '-') ++pos_;
    if (Peek() < '0' || Peek() > '9') return NotJson("a digit expected");
    while (Peek() >= '0' && Peek() <= '9') {
      exponent = std::min<std::int64_t>(exponent * 10 + (Peek() - '0'), 1000000000);
      ++pos_;
    }
    if (exponent_negative) exponent = -exponent;
  }
  // The number as the refusals echo it, cut where it is long.
  std::string literal(s_.substr(start, std::min<std::size_t>(pos_ - start, kMaxEchoed)));
  if (pos_ - start > kMaxEchoed) literal += "...";
  // The value is the digits before and after the point, times ten to the
  // exponent less the fraction's length. Like a JSON Schema validator, take
  // any number whose value is an integer (1.0, 1e3, 150e-1).
  std::string mantissa(s_.substr(digits, digits_end - digits));
  mantissa += s_.substr(fraction_start, fraction_end - fraction_start);
  exponent -= static_cast<std::int64_t>(fraction_end - fraction_start);
  mantissa.erase(0, std::min(mantissa.find_first_not_of('0'), mantissa.size()));
  while (!mantissa.empty() && mantissa.back() == '0') {
    mantissa.pop_back();
    ++exponent;
  }
  if (mantissa.empty()) exponent = 0;  // zero, whatever the exponent
  if (exponent < 0) return Fail(Quoted(member) + " takes an integer, not " + literal);
  // Twenty digits or more are out of range; fewer fit in 64 unsigned bits.
  const auto out_of_range = [&] {
    return Fail(Quoted(member) + ": " + literal + " is out of range: " + std::to_string(low) +
                " to " + std::to_string(high));
  };
  if (static_cast<std::int64_t>(mantissa.size()) + exponent > 19) return out_of_range();
  std::uint64_t magnitude = 0;
  for (const char d : mantissa) magnitude = magnitude * 10 + static_cast<std::uint64_t>(d - '0');
  for (std::int64_t i = 0; i < exponent; ++i) magnitude *= 10;
  constexpr auto kMax = static_cast<std::uint64_t>(INT64_MAX);
  if (magnitude > kMax + (negative ? 1 : 0)) return out_of_range();
  // Negated in unsigned arithmetic, so that the most negative value fits.
  const auto v = negative ? static_cast<std::int64_t>(0 - magnitude)
                          : static_cast<std::int64_t>(magnitude);
  if (v < low || v > high) return out_of_range();
  *value = v;
  return true;
}

}  // namespace tools::transcript
