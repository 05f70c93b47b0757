// Durations read from and written as text: a sequence of decimal numbers,
// each with a unit, such as 300ms, 1.5h or 2h45m.
#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "orchard/platform/strconv/strconv.h"

namespace orchard::platform::strconv {
namespace {

constexpr std::string_view kFunc = "strconv.ParseDuration";

struct Unit {
  std::string_view name;
  std::uint64_t nanoseconds;
};

// The units, with both spellings of the micro sign (U+00B5, U+03BC).
constexpr std::array<Unit, 8> kUnits = {{
    {"ns", 1},
    {"us", 1'000},
    {"\u00b5s", 1'000},
    {"\u03bcs", 1'000},
    {"ms", 1'000'000},
    {"s", 1'000'000'000},
    {"m", 60'000'000'000},
    {"h", 3'600'000'000'000},
}};

// 2^63: the magnitude of the most negative duration.
constexpr std::uint64_t kNegLimit = std::uint64_t{1} << 63;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads leading digits of `s` into `*n`; false when the number passes
// kNegLimit.
bool LeadingInt(std::string_view& s, std::uint64_t* n) {
  std::uint64_t v = 0;
  std::size_t i = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    const auto digit = static_cast<std::uint64_t>(s[i] - '0');
    if (v > (kNegLimit - digit) / 10) return false;
    v = v * 10 + digit;
  }
  s.remove_prefix(i);
  *n = v;
  return true;
}

// Reads leading digits of `s` as a fraction: *n / *scale. Digits past the
// 17th are read and dropped: they weigh less than a nanosecond.
void LeadingFraction(std::string_view& s, std::uint64_t* n, std::uint64_t* scale) {
  constexpr std::uint64_t kMaxScale = 100'000'000'000'000'000;
  std::uint64_t v = 0;
  std::uint64_t sc = 1;
  std::size_t i = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    if (sc >= kMaxScale) continue;
    v = v * 10 + static_cast<std::uint64_t>(s[i] - '0');
    sc *= 10;
  }
  s.remove_prefix(i);
  *n = v;
  *scale = sc;
}

// fraction / scale of `unit` nanoseconds, rounded down to whole
// nanoseconds. REQUIRES: fraction < scale, scale a power of ten up to 10^17.
std::uint64_t FractionInUnits(std::uint64_t fraction, std::uint64_t scale, std::uint64_t unit) {
  // Cancel the common powers of ten; what is left of the unit is then
  // below 100 (every unit is such a number times a power of ten), or the
  // scale is 1, so the product fits in 64 bits.
  while (scale > 1 && unit % 10 == 0) {
    unit /= 10;
    scale /= 10;
  }
  return fraction * unit / scale;
}

// Writes the fraction v % 10^prec without its trailing zeros (nothing when
// it is zero) to the front of buf[0, w), and returns the new w and v / 10^prec.
std::uint64_t FormatFraction(std::array<char, 32>& buf, std::size_t& w, std::uint64_t v, int prec) {
  bool print = false;
  for (int i = 0; i < prec; ++i) {
    const auto digit = static_cast<char>(v % 10);
    print = print || digit != 0;
    if (print) buf[--w] = static_cast<char>('0' + digit);
    v /= 10;
  }
  if (print) buf[--w] = '.';
  return v;
}

// Writes v in decimal to the front of buf[0, w).
void FormatInt(std::array<char, 32>& buf, std::size_t& w, std::uint64_t v) {
  do {
    buf[--w] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
}

}  // namespace

errors::Error ParseDuration(std::string_view text, std::chrono::nanoseconds* out) {
  *out = std::chrono::nanoseconds(0);
  std::string_view s = text;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s == "0") return {};
  if (s.empty()) return ParseError(kFunc, text, "invalid syntax");
  std::uint64_t total = 0;
  while (!s.empty()) {
    if (s[0] != '.' && !IsDigit(s[0])) return ParseError(kFunc, text, "invalid syntax");
    std::uint64_t whole = 0;
    std::size_t before = s.size();
    if (!LeadingInt(s, &whole)) return ParseError(kFunc, text, "value out of range");
    const bool pre = before != s.size();
    std::uint64_t fraction = 0;
    std::uint64_t scale = 1;
    bool post = false;
    if (!s.empty() && s[0] == '.') {
      s.remove_prefix(1);
      before = s.size();
      LeadingFraction(s, &fraction, &scale);
      post = before != s.size();
    }
    if (!pre && !post) return ParseError(kFunc, text, "invalid syntax");  // "." alone
    std::size_t unit_size = 0;
    while (unit_size < s.size() && s[unit_size] != '.' && !IsDigit(s[unit_size])) ++unit_size;
    if (unit_size == 0) return ParseError(kFunc, text, "missing unit");
    const std::string_view unit_name = s.substr(0, unit_size);
    s.remove_prefix(unit_size);
    const Unit* unit = nullptr;
    for (const Unit& u : kUnits) {
      if (u.name == unit_name) unit = &u;
    }
    if (unit == nullptr) {
      return ParseError(kFunc, text, "unknown unit " + Quote(unit_name));
    }
    if (whole > kNegLimit / unit->nanoseconds) return ParseError(kFunc, text, "value out of range");
    std::uint64_t v = whole * unit->nanoseconds;
    const std::uint64_t part = FractionInUnits(fraction, scale, unit->nanoseconds);
    v += part;
    if (v > kNegLimit) return ParseError(kFunc, text, "value out of range");
    // Checked before adding: two terms of 2^63 each would wrap to 0.
    if (v > kNegLimit - total) return ParseError(kFunc, text, "value out of range");
    total += v;
  }
  if (!negative && total == kNegLimit) return ParseError(kFunc, text, "value out of range");
  *out = std::chrono::nanoseconds(negative ? static_cast<std::int64_t>(~total + 1)
                                           : static_cast<std::int64_t>(total));
  return {};
}

std::string FormatDuration(std::chrono::nanoseconds d) {
  const std::int64_t count = d.count();
  if (count == 0) return "0s";
  const bool negative = count < 0;
  // Negating in unsigned arithmetic keeps the most negative value.
  std::uint64_t u = static_cast<std::uint64_t>(count);
  if (negative) u = ~u + 1;
  std::array<char, 32> buf{};
  std::size_t w = buf.size();
  if (u < 1'000'000'000) {
    // Below one second: the largest unit of ns, µs and ms that fits, with a
    // fraction.
    int prec = 0;
    std::string_view unit = "ns";
    if (u >= 1'000'000) {
      prec = 6;
      unit = "ms";
    } else if (u >= 1'000) {
      prec = 3;
      unit = "\u00b5s";
    }
    for (std::size_t i = unit.size(); i > 0; --i) buf[--w] = unit[i - 1];
    u = FormatFraction(buf, w, u, prec);
    FormatInt(buf, w, u);
  } else {
    // Hours, minutes and seconds with a fraction: 1h2m3.5s, 1m0s.
    buf[--w] = 's';
    u = FormatFraction(buf, w, u, 9);
    FormatInt(buf, w, u % 60);
    u /= 60;
    if (u > 0) {
      buf[--w] = 'm';
      FormatInt(buf, w, u % 60);
      u /= 60;
      if (u > 0) {
        buf[--w] = 'h';
        FormatInt(buf, w, u);
      }
    }
  }
  if (negative) buf[--w] = '-';
  return std::string(buf.data() + w, buf.data() + buf.size());
}

}  // namespace orchard::platform::strconv
