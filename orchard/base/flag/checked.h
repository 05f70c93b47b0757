// Checked values and required flags: a declaration may say which values its
// flag accepts beyond what its kind reads, and that the command line must
// set it. After the arguments are parsed, every failed check and every
// required flag left unset is reported in one message, as a parse error is
// (see FlagSet::Parse): exit status 2 on CommandLine, an error from Parse on
// a set that returns its errors.
//
//   std::int64_t* port = flag::Checked(flag::Int("port", 8080, "port to serve"),
//                                      flag::InRange<std::int64_t>(1, 65535));
//   std::string* input = flag::Required(flag::String("input", "", "file to read"));
//
// Each wraps the declaration whose variable it takes, in the same
// expression, and returns that variable. Nothing here throws or asks for
// run-time type information. Main thread only, before the set is parsed.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include "orchard/base/flag/flag.h"

namespace orchard::base::flag {

// What a flag's value must satisfy: `holds` answers for a value; `want` says
// what a passing value is, as the message after parsing shows it in
// parentheses after the flag ("want 1 to 65535").
template <typename T>
struct Check {
  std::function<bool(const T& value)> holds;
  std::string want;
};

namespace internal {
// The text of a range's bound, as the kind of the same type prints it.
std::string BoundText(std::int64_t bound);
std::string BoundText(std::uint64_t bound);
std::string BoundText(double bound);
std::string BoundText(std::chrono::nanoseconds bound);
// Attaches `check` to the flag declared last, after checking that the flag
// views `variable` and that its current value (the default) passes; see
// Checked. `has_test` is false for a check whose `holds` is empty.
void AttachCheck(const void* variable, bool has_test, ValueCheck check);
// Marks the flag declared last required, after checking that it views
// `variable`; see Required.
void MarkRequired(const void* variable);
}  // namespace internal

// Bounds of a range written in a number type that no kind uses (an `int`),
// as InRange gives them; Checked converts them to the flag's type.
template <typename B>
struct Bounds {
  B low;
  B high;
};

namespace internal {
// Whether T is the type of a kind that ranges apply to.
template <typename T>
inline constexpr bool kRangeKind =
    std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::uint64_t> ||
    std::is_same_v<T, double> || std::is_same_v<T, std::chrono::nanoseconds>;
// False for every T, for a static_assert that fires only where a template
// is used.
template <typename T>
inline constexpr bool kNever = false;
// `bound` as a T; a bound beyond T's limits becomes the nearest limit, which
// passes and refuses the same values of T.
template <typename T, typename B>
T ClampedBound(B bound) {
  if constexpr (!std::is_floating_point_v<T>) {
    if (!std::in_range<T>(bound)) {
      return bound < B{} ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    }
  }
  return static_cast<T>(bound);
}
}  // namespace internal

// A check that the value lies between `low` and `high`, both included, for
// the numeric kinds and durations (T is std::int64_t, std::uint64_t, double
// or std::chrono::nanoseconds); a NaN never passes. want: "want LOW to
// HIGH", the bounds as the kind prints them. With another number type T
// (`InRange<int>(1, 65535)`) it gives Bounds<T>, which Checked takes on an
// Int, Uint64 or Double flag as the same range in the flag's own type; a
// bound beyond that type's limits stands for the limit.
template <typename T>
auto InRange(std::type_identity_t<T> low, std::type_identity_t<T> high) {
  if constexpr (internal::kRangeKind<T>) {
    return Check<T>{
        .holds = [low, high](const T& value) { return low <= value && value <= high; },
        .want = "want " + internal::BoundText(low) + " to " + internal::BoundText(high)};
  } else {
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>,
                  "flag::InRange<T>: T is a number type or std::chrono::nanoseconds");
    return Bounds<T>{.low = low, .high = high};
  }
}

// A check that a text is not empty. want: "want a non-empty text".
Check<std::string> NonEmpty();

// Attaches `check` to the flag just declared, whose variable is `variable`,
// and returns `variable`. Call it around the declaration, as above; more
// than one check may be attached, each judged after parsing. The default
// must pass, unless the flag is already required (Required inside Checked,
// `Checked(Required(flag::String("input", "", "file")), NonEmpty())`): a
// successful parse never leaves a required flag's default, and one left
// unset is reported as required alone. A default that fails, a check
// without `holds`, or a variable that is not that of the flag declared last
// (into any set) is refused like a flag declared twice: one line on the
// set's output, then a panic with the same text:
//   "SET flag default fails its check: -NAME=DEFAULT (WANT) declared at: "PKG""
//   "SET flag check without a test: -NAME declared at: "PKG""
//   "flag::Checked or flag::Required: not the variable of the flag declared
//    last" (panic only; one line)
template <typename T>
T* Checked(T* variable, Check<T> check) {
  const bool has_test = static_cast<bool>(check.holds);
  internal::AttachCheck(
      variable, has_test,
      ValueCheck{.holds = [variable, holds = std::move(check.holds)] { return holds(*variable); },
                 .want = std::move(check.want)});
  return variable;
}

// Checked with a range written in another number type (InRange<int>): the
// bounds are converted to the flag's type as InRange says. An integer flag
// takes integer bounds only, and a Duration flag takes
// InRange<std::chrono::nanoseconds>; anything else does not compile, with a
// message that says so.
template <typename T, typename B>
T* Checked(T* variable, Bounds<B> bounds) {
  constexpr bool kNumberFlag = std::is_same_v<T, std::int64_t> ||
                               std::is_same_v<T, std::uint64_t> || std::is_same_v<T, double>;
  static_assert(kNumberFlag,
                "flag::InRange with number bounds checks an Int, Uint64 or Double flag; a "
                "Duration flag takes flag::InRange<std::chrono::nanoseconds>");
  constexpr bool kBoundsFit = std::is_floating_point_v<T> || std::is_integral_v<B>;
  static_assert(kBoundsFit, "flag::InRange: an Int or Uint64 flag takes integer bounds");
  if constexpr (kNumberFlag && kBoundsFit) {
    return Checked(variable, InRange<T>(internal::ClampedBound<T>(bounds.low),
                                        internal::ClampedBound<T>(bounds.high)));
  } else {
    return variable;
  }
}

// A check made for another type than the flag's variable does not compile;
// this says why in place of a list of candidates.
template <typename T, typename U>
  requires(!std::is_same_v<T, U>)
T* Checked(T* variable, Check<U> /*check*/) {
  static_assert(internal::kNever<U>,
                "flag::Checked: the check is for another type than the flag's variable; "
                "write flag::Check<T> or flag::InRange<T> with the flag's type (an Int flag "
                "holds std::int64_t), or InRange with integer bounds such as InRange<int>");
  return variable;
}

// Marks the flag just declared, whose variable is `variable`, required and
// returns `variable`: parsing fails unless an argument (or -fromenv) sets
// it. Refuses a variable that is not that of the flag declared last as
// Checked does.
template <typename T>
T* Required(T* variable) {
  internal::MarkRequired(variable);
  return variable;
}

}  // namespace orchard::base::flag
