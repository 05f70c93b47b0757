// Fuzz target: the integer and boolean grammars of flag values, through
// strconv's parsers and through the flag values that use them, checked
// against a reference written here from the grammar; the unsigned integer
// kind against the signed one; durations against an exact reference sum;
// the double and duration kinds' round trips and error texts; the choice
// kind and a type of one's own; and the text and list values' round trips.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "orchard/base/flag/kinds.h"
#include "orchard/base/flag/value.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/strconv/strconv.h"

namespace orchard::fuzz {
namespace {

namespace strconv = platform::strconv;
using platform::errors::Error;

enum class Outcome { kOk, kSyntax, kRange };

struct Parsed {
  std::int64_t value = 0;
  Outcome outcome = Outcome::kOk;
};

// The value of digit `c`, or -1 when it is none: 0-9, and a-f in either case.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether every underscore of `digits` stands between two digits, or right
// after the base prefix (`after_prefix`) and before a digit. The characters
// other than underscores are known to be digits here.
bool UnderscoresPlaced(std::string_view digits, bool after_prefix) {
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (digits[i] != '_') continue;
    bool left_ok = i == 0 ? after_prefix : digits[i - 1] != '_';
    bool right_ok = i + 1 < digits.size() && digits[i + 1] != '_';
    if (!left_ok || !right_ok) return false;
  }
  return true;
}

// The signed 64-bit integer grammar, step by step as the flag rules give it.
Parsed ReferenceParseInt(std::string_view text) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  if (text.empty()) return {0, Outcome::kSyntax};
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    text.remove_prefix(1);
    if (text.empty()) return {0, Outcome::kSyntax};
  }
  unsigned base = 10;
  bool prefix = false;
  if (text.size() >= 3 && text[0] == '0') {
    switch (text[1]) {
      case 'x':
      case 'X':
        base = 16;
        break;
      case 'b':
      case 'B':
        base = 2;
        break;
      case 'o':
      case 'O':
        base = 8;
        break;
      default:
        break;
    }
    prefix = base != 10;
  }
  if (prefix) {
    text.remove_prefix(2);
  } else if (text[0] == '0') {
    base = 8;  // the leading 0 stays: it is a digit
  }
  const Parsed range_limit{negative ? kMin : kMax, Outcome::kRange};
  constexpr std::uint64_t kMaxMagnitude = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t magnitude = 0;
  for (char c : text) {
    if (c == '_') continue;
    int d = DigitValue(c);
    if (d < 0 || static_cast<unsigned>(d) >= base) return {0, Outcome::kSyntax};
    const auto digit = static_cast<std::uint64_t>(d);
    // magnitude * base + digit > 2^64 - 1, asked without overflowing.
    if (magnitude > (kMaxMagnitude - digit) / base) return range_limit;
    magnitude = magnitude * base + digit;
  }
  if (!UnderscoresPlaced(text, prefix)) return {0, Outcome::kSyntax};
  constexpr std::uint64_t kTwo63 = std::uint64_t{1} << 63;
  if (negative) {
    if (magnitude > kTwo63) return range_limit;
    return {magnitude == kTwo63 ? kMin : -static_cast<std::int64_t>(magnitude), Outcome::kOk};
  }
  if (magnitude >= kTwo63) return range_limit;
  return {static_cast<std::int64_t>(magnitude), Outcome::kOk};
}

std::string ExpectedIntError(std::string_view text, Outcome outcome) {
  if (outcome == Outcome::kOk) return "";
  return "strconv.ParseInt: parsing " + strconv::Quote(text) +
         (outcome == Outcome::kSyntax ? ": invalid syntax" : ": value out of range");
}

void CheckInt(std::string_view text) {
  const Parsed want = ReferenceParseInt(text);
  const std::string want_error = ExpectedIntError(text, want.outcome);
  const std::string shown = Shown(text);

  std::int64_t got = 12345;  // overwritten whatever the outcome
  Error err = strconv::ParseInt(text, &got);
  FUZZ_CHECK(got == want.value,
             shown + " gave " + std::to_string(got) + ", want " + std::to_string(want.value));
  FUZZ_CHECK(err.Message() == want_error,
             shown + " gave error " + Shown(err.Message()) + ", want " + Shown(want_error));

  // The flag value stores the same result and reports the same error.
  std::int64_t variable = 0;
  auto value = base::flag::NewIntValue(-7, &variable);
  FUZZ_CHECK(value->String() == "-7", "default of an integer value");
  Error set_err = value->Set(text);
  FUZZ_CHECK(variable == want.value, shown + " stored " + std::to_string(variable));
  FUZZ_CHECK(set_err.Message() == want_error, shown + " Set error " + Shown(set_err.Message()));
  const std::string printed = value->String();
  FUZZ_CHECK(printed == std::to_string(want.value), shown + " printed as " + Shown(printed));

  // The printed form reads back as the same value, without error.
  std::int64_t again = 0;
  Error again_err = strconv::ParseInt(printed, &again);
  FUZZ_CHECK(!again_err && again == variable,
             "re-reading " + Shown(printed) + " gave " + std::to_string(again));
}

// ParseUint reads the grammar of ParseInt: it accepts what ParseInt accepts
// as non-negative, and beyond that only magnitudes from 2^63 to 2^64 - 1.
void CheckUint(std::string_view text) {
  const Parsed as_int = ReferenceParseInt(text);
  const std::string shown = Shown(text);
  std::uint64_t got = 12345;
  Error err = strconv::ParseUint(text, &got);
  const std::string quoted = strconv::Quote(text);
  if (as_int.outcome == Outcome::kSyntax) {
    FUZZ_CHECK(err.Message() == "strconv.ParseUint: parsing " + quoted + ": invalid syntax",
               shown + " gave error " + Shown(err.Message()));
  } else if (as_int.outcome == Outcome::kOk && as_int.value >= 0) {
    FUZZ_CHECK(!err && got == static_cast<std::uint64_t>(as_int.value),
               shown + " gave " + std::to_string(got) + " " + Shown(err.Message()));
  } else if (as_int.outcome == Outcome::kOk || as_int.value < 0) {
    FUZZ_CHECK(err.Message() == "strconv.ParseUint: parsing " + quoted + ": value out of range",
               shown + " (negative) gave error " + Shown(err.Message()));
  } else if (!err) {
    FUZZ_CHECK(got >= std::uint64_t{1} << 63, shown + " gave " + std::to_string(got));
  } else {
    FUZZ_CHECK(err.Message() == "strconv.ParseUint: parsing " + quoted + ": value out of range",
               shown + " (too large) gave error " + Shown(err.Message()));
  }

  // The flag value stores what was accepted, keeps its variable otherwise,
  // and prints a text that reads back.
  std::uint64_t variable = 0;
  auto value = base::flag::NewUint64Value(7, &variable);
  Error set_err = value->Set(text);
  FUZZ_CHECK(set_err.Message() == err.Message(), shown + " Set error " + Shown(set_err.Message()));
  FUZZ_CHECK(variable == (err ? 7 : got), shown + " stored " + std::to_string(variable));
  std::uint64_t again = 0;
  FUZZ_CHECK(!strconv::ParseUint(value->String(), &again) && again == variable,
             shown + " printed as " + Shown(value->String()));
}

// The error of a refused text names the operation and the whole input; a
// refusing Set leaves the variable alone.
bool IsParseError(const Error& err, std::string_view func, std::string_view text) {
  const std::string head = std::string(func) + ": parsing " + strconv::Quote(text) + ": ";
  return err.Message().rfind(head, 0) == 0 && err.Message().size() > head.size();
}

// Doubles: never NaN; an accepted text prints as a text that reads back as
// the very same double, sign of zero included.
void CheckDouble(std::string_view text) {
  const std::string shown = Shown(text);
  double variable = 0.25;
  auto value = base::flag::NewDoubleValue(0.25, &variable);
  Error err = value->Set(text);
  if (err) {
    FUZZ_CHECK(IsParseError(err, "strconv.ParseFloat", text), shown + " " + Shown(err.Message()));
    FUZZ_CHECK(variable == 0.25, shown + " changed the variable on error");
    return;
  }
  FUZZ_CHECK(!std::isnan(variable), shown + " gave NaN");
  const std::string printed = value->String();
  double again = 0;
  FUZZ_CHECK(!strconv::ParseFloat(printed, &again), Shown(printed) + " does not read back");
  FUZZ_CHECK(again == variable && std::signbit(again) == std::signbit(variable),
             shown + " printed as " + Shown(printed) + ", which reads back differently");
}

// A well-formed duration's value, summed exactly in 128 bits, or nothing
// when the text is not well formed: an optional sign, then "0" alone or
// terms of digits with an optional fraction (a digit on at least one side of
// the point) and a unit. Each term weighs its whole part times the unit plus
// the fraction's share of the unit rounded down, fraction digits past the
// 17th dropped. A magnitude past 2^64 is held at 2^64 + 1: out of range
// either way, and far from wrapping the 128 bits.
struct ExactDuration {
  bool well_formed = false;
  __int128 value = 0;
};

ExactDuration ReferenceDuration(std::string_view s) {
  static constexpr struct {
    std::string_view name;
    __int128 nanoseconds;
  } kUnits[] = {{"ns", 1},
                {"us", 1'000},
                {"\u00b5s", 1'000},
                {"\u03bcs", 1'000},
                {"ms", 1'000'000},
                {"s", 1'000'000'000},
                {"m", 60'000'000'000},
                {"h", 3'600'000'000'000}};
  constexpr __int128 kHeld = (static_cast<__int128>(1) << 64) + 1;
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s == "0") return {true, 0};
  if (s.empty()) return {};
  __int128 sum = 0;
  while (!s.empty()) {
    __int128 whole = 0;
    std::size_t digits = 0;
    for (; !s.empty() && is_digit(s[0]); s.remove_prefix(1), ++digits) {
      whole = std::min(whole * 10 + (s[0] - '0'), kHeld);
    }
    __int128 fraction = 0;
    __int128 scale = 1;
    if (!s.empty() && s[0] == '.') {
      s.remove_prefix(1);
      for (int kept = 0; !s.empty() && is_digit(s[0]); s.remove_prefix(1), ++digits) {
        if (kept == 17) continue;
        ++kept;
        fraction = fraction * 10 + (s[0] - '0');
        scale *= 10;
      }
    }
    if (digits == 0) return {};
    __int128 unit = 0;
    for (const auto& u : kUnits) {
      if (s.starts_with(u.name) && (s.size() == u.name.size() || s[u.name.size()] == '.' ||
                                    is_digit(s[u.name.size()]))) {
        unit = u.nanoseconds;
        s.remove_prefix(u.name.size());
        break;
      }
    }
    if (unit == 0) return {};
    sum = std::min(sum + whole * unit + fraction * unit / scale, kHeld);
  }
  return {true, negative ? -sum : sum};
}

// Durations: a well-formed text is taken exactly when its exact sum fits in
// 64 bits, as that sum, and refused as out of range otherwise; any other
// text is refused. An accepted text prints as a text that reads back
// unchanged.
void CheckDuration(std::string_view text) {
  const std::string shown = Shown(text);
  std::chrono::nanoseconds variable(0);
  auto value = base::flag::NewDurationValue(std::chrono::seconds(90), &variable);
  Error err = value->Set(text);
  const ExactDuration want = ReferenceDuration(text);
  const bool fits = want.value >= std::numeric_limits<std::int64_t>::min() &&
                    want.value <= std::numeric_limits<std::int64_t>::max();
  FUZZ_CHECK(!err == (want.well_formed && fits), shown + " " + Shown(err.Message()));
  if (want.well_formed && !fits) {
    FUZZ_CHECK(err.Message() ==
                   "strconv.ParseDuration: parsing " + strconv::Quote(text) + ": value out of range",
               shown + " " + Shown(err.Message()));
  }
  if (err) {
    FUZZ_CHECK(IsParseError(err, "strconv.ParseDuration", text),
               shown + " " + Shown(err.Message()));
    FUZZ_CHECK(variable == std::chrono::seconds(90), shown + " changed the variable on error");
    return;
  }
  FUZZ_CHECK(variable.count() == want.value, shown + " read as " +
                                                  std::to_string(variable.count()) +
                                                  ", not its exact sum");
  const std::string printed = value->String();
  std::chrono::nanoseconds again(0);
  FUZZ_CHECK(!strconv::ParseDuration(printed, &again) && again == variable,
             shown + " printed as " + Shown(printed) + ", which reads back differently");
}

// A choice takes exactly its words; a type of one's own passes its parse
// function's verdict on, its reason after the usual head.
void CheckChoiceAndOwnType(std::string_view text) {
  const std::string shown = Shown(text);
  std::string word;
  auto choice = base::flag::NewChoiceValue("b", {"a", "b", "c,d"}, &word);
  Error err = choice->Set(text);
  const bool listed = text == "a" || text == "b" || text == "c,d";
  FUZZ_CHECK(!err == listed, shown + " choice: " + Shown(err.Message()));
  FUZZ_CHECK(word == (listed ? text : "b"), shown + " chose " + Shown(word));
  if (err) {
    FUZZ_CHECK(
        err.Message() == "choice: parsing " + strconv::Quote(text) + ": want one of a, b, c,d",
        shown + " choice error " + Shown(err.Message()));
  }

  // A type whose text is a length: any text of at most 8 bytes.
  base::flag::Conversions<std::size_t> length{
      "length",
      [](std::string_view t, std::size_t* out) -> Error {
        if (t.size() > 8) return platform::errors::New("too long");
        *out = t.size();
        return {};
      },
      [](const std::size_t& n) { return std::string(n, 'x'); }};
  std::size_t n = 0;
  auto own = base::flag::NewTypedValue<std::size_t>(3, length, &n);
  err = own->Set(text);
  FUZZ_CHECK(n == (text.size() > 8 ? 3 : text.size()), shown + " length " + std::to_string(n));
  FUZZ_CHECK(err.Message() ==
                 (text.size() > 8 ? "length: parsing " + strconv::Quote(text) + ": too long" : ""),
             shown + " length error " + Shown(err.Message()));
}

void CheckBool(std::string_view text) {
  static const std::string_view kTrue[] = {"1", "t", "T", "TRUE", "true", "True"};
  static const std::string_view kFalse[] = {"0", "f", "F", "FALSE", "false", "False"};
  bool accepted = false;
  bool want = false;
  for (std::string_view t : kTrue) {
    if (text == t) accepted = want = true;
  }
  for (std::string_view f : kFalse) {
    if (text == f) accepted = true;
  }
  const std::string want_error =
      accepted ? "" : "strconv.ParseBool: parsing " + strconv::Quote(text) + ": invalid syntax";
  const std::string shown = Shown(text);

  bool got = !want;
  Error err = strconv::ParseBool(text, &got);
  FUZZ_CHECK(got == want, shown + " parsed as the wrong boolean");
  FUZZ_CHECK(err.Message() == want_error, shown + " gave error " + Shown(err.Message()));

  bool variable = true;
  auto value = base::flag::NewBoolValue(true, &variable);
  Error set_err = value->Set(text);
  FUZZ_CHECK(variable == want, shown + " stored the wrong boolean");
  FUZZ_CHECK(set_err.Message() == want_error, shown + " Set error " + Shown(set_err.Message()));
  FUZZ_CHECK(value->String() == (want ? "true" : "false"), shown + " printed wrongly");
}

// Text values store anything unchanged; list values split at every comma
// and print the pieces joined again, so printing and setting agree.
void CheckTextAndList(std::string_view text) {
  std::string variable;
  auto value = base::flag::NewStringValue("default", &variable);
  FUZZ_CHECK(!value->Set(text) && variable == text && value->String() == text,
             Shown(text) + " did not survive a text value");

  std::vector<std::string> want;
  for (std::string_view rest = text;;) {
    std::size_t comma = rest.find(',');
    want.emplace_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  std::vector<std::string> list;
  auto list_value = base::flag::NewStringListValue({"x", "y"}, &list);
  FUZZ_CHECK(!list_value->Set(text) && list == want, Shown(text) + " split wrongly");
  FUZZ_CHECK(list_value->String() == text,
             Shown(text) + " joined as " + Shown(list_value->String()));
}

}  // namespace
}  // namespace orchard::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  orchard::fuzz::CheckInt(text);
  orchard::fuzz::CheckBool(text);
  orchard::fuzz::CheckTextAndList(text);
  orchard::fuzz::CheckUint(text);
  orchard::fuzz::CheckDouble(text);
  orchard::fuzz::CheckDuration(text);
  orchard::fuzz::CheckChoiceAndOwnType(text);
  return 0;
}
