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

// A check that the value lies between `low` and `high`, both included, for
// the numeric kinds and durations (T is std::int64_t, std::uint64_t, double
// or std::chrono::nanoseconds); a NaN never passes. want: "want LOW to
// HIGH", the bounds as the kind prints them.
template <typename T>
Check<T> InRange(std::type_identity_t<T> low, std::type_identity_t<T> high) {
  return {.holds = [low, high](const T& value) { return low <= value && value <= high; },
          .want = "want " + internal::BoundText(low) + " to " + internal::BoundText(high)};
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
