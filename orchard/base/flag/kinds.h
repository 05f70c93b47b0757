// The flag value kinds beyond the four of value.h: a floating-point number,
// an unsigned integer, a duration and a choice among fixed words, each a
// TypedValue over a conversions record as a type of the program's own is.
//
// Like the four, each is a view onto one variable that it does not own; Set
// parses into it and String prints it in the form that Set reads back, which
// is the default that listings show. Unlike the boolean and integer kinds, a
// refused text leaves the variable as it was. Parse errors read
// `NAME: parsing "TEXT": REASON`, NAME being the strconv operation that
// refused the text, or the kind's type description for a choice and a type
// of the program's own. Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "orchard/base/flag/value.h"

namespace orchard::base::flag {

// Each stores the default `val` into the variable `p` and returns `p` viewed
// as its kind. The variable is not owned by the value. REQUIRES: p !=
// nullptr and outlives the value.
//   double: strconv::ParseFloat's grammar (decimal and exponent forms, inf;
//     no NaN); String is the shortest text that reads back exactly. Type
//     "double".
//   uint64: the integer grammar of the integer kind (strconv::ParseUint),
//     negative values refused; String is decimal. Type "uint64".
//   duration: strconv::ParseDuration's grammar (300ms, 1.5h, 2h45m, 0);
//     String as strconv::FormatDuration (1m30s, 0s). Type "duration".
//   choice: one of `choices`, compared byte for byte; any other text is
//     refused with `choice: parsing "TEXT": want one of A, B`. String is the
//     word. Type "choice". Also REQUIRES: `val` is one of `choices` (the
//     declarations check it).
std::shared_ptr<Value> NewDoubleValue(double val, double* p);
std::shared_ptr<Value> NewUint64Value(std::uint64_t val, std::uint64_t* p);
std::shared_ptr<Value> NewDurationValue(std::chrono::nanoseconds val, std::chrono::nanoseconds* p);
std::shared_ptr<Value> NewChoiceValue(std::string val, std::vector<std::string> choices,
                                      std::string* p);

// A TypedValue<T> together with the variable that it views, so that the
// variable lives exactly as long as the value: what the declarations on a
// FlagSet hand out.
template <typename T>
struct OwnedVariable {
  OwnedVariable(T initial, Conversions<T> conversions)
      : variable(std::move(initial)), value(&variable, std::move(conversions)) {}
  OwnedVariable(const OwnedVariable&) = delete;
  OwnedVariable& operator=(const OwnedVariable&) = delete;

  T variable;
  TypedValue<T> value;
};

// A value over a new variable holding `initial`, viewed through
// `conversions`, which lives as long as the value; `*variable` is set to the
// variable.
template <typename T>
std::shared_ptr<Value> NewOwnedValue(T** variable, T initial, Conversions<T> conversions) {
  auto owned = std::make_shared<OwnedVariable<T>>(std::move(initial), std::move(conversions));
  *variable = &owned->variable;
  return std::shared_ptr<Value>(owned, &owned->value);
}

}  // namespace orchard::base::flag
