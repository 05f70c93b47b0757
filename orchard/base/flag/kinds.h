// The flag value kinds beyond the four of value.h: a floating-point number,
// an unsigned integer, a duration, a choice among fixed words, and a type of
// the program's own given by two conversion functions.
//
// Like the four, each is a view onto one variable that it does not own; Set
// parses into it and String prints it in the form that Set reads back, which
// is the default that listings show. Unlike the four, a refused text leaves
// the variable as it was. Parse errors read
// `NAME: parsing "TEXT": REASON`, NAME being the strconv operation that
// refused the text, or the kind's type description for a choice and a type
// of the program's own. Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orchard/base/flag/value.h"
#include "orchard/platform/errors/errors.h"

namespace orchard::base::flag {

// A floating-point flag: strconv::ParseFloat's grammar (decimal and exponent
// forms, inf; no NaN); String is the shortest text that reads back exactly.
// TypeDescription "double".
class DoubleValue final : public Value, public ValueWithTypeDescription {
 public:
  // REQUIRES: p != nullptr and outlives the value.
  explicit DoubleValue(double* p) : p_(p) {}
  DynamicValue Get() const override;
  platform::errors::Error Set(std::string_view text) override;
  std::string String() const override;
  std::string TypeDescription() const override;

 private:
  double* p_;
};

// An unsigned 64-bit flag: the integer grammar of the integer kind
// (strconv::ParseUint), negative values refused; String is decimal.
// TypeDescription "uint64".
class Uint64Value final : public Value, public ValueWithTypeDescription {
 public:
  // REQUIRES: p != nullptr and outlives the value.
  explicit Uint64Value(std::uint64_t* p) : p_(p) {}
  DynamicValue Get() const override;
  platform::errors::Error Set(std::string_view text) override;
  std::string String() const override;
  std::string TypeDescription() const override;

 private:
  std::uint64_t* p_;
};

// A duration flag: strconv::ParseDuration's grammar (300ms, 1.5h, 2h45m, 0);
// String as strconv::FormatDuration (1m30s, 0s). TypeDescription
// "duration".
class DurationValue final : public Value, public ValueWithTypeDescription {
 public:
  // REQUIRES: p != nullptr and outlives the value.
  explicit DurationValue(std::chrono::nanoseconds* p) : p_(p) {}
  DynamicValue Get() const override;
  platform::errors::Error Set(std::string_view text) override;
  std::string String() const override;
  std::string TypeDescription() const override;

 private:
  std::chrono::nanoseconds* p_;
};

// A flag that takes one of a fixed list of words, compared byte for byte:
// any other text is refused with `choice: parsing "TEXT": want one of A, B`.
// String is the word. TypeDescription "choice".
class ChoiceValue final : public Value, public ValueWithTypeDescription {
 public:
  // REQUIRES: p != nullptr and outlives the value.
  ChoiceValue(std::string* p, std::vector<std::string> choices)
      : p_(p), choices_(std::move(choices)) {}
  DynamicValue Get() const override;
  platform::errors::Error Set(std::string_view text) override;
  std::string String() const override;
  std::string TypeDescription() const override;
  // The words, in the order given.
  const std::vector<std::string>& Choices() const { return choices_; }
  // The words joined by ", ", as the error and the usage text show them.
  std::string ChoiceList() const;

 private:
  std::string* p_;
  std::vector<std::string> choices_;
};

// How a flag type T of the program's own reads from and prints as text.
//   type: its name, shown by -helpxml as <type> and opening parse errors;
//   parse: reads `text` into *out, or returns the reason it cannot (such as
//     "want plain, red or green"), which the flag puts after
//     `TYPE: parsing "TEXT": `;
//   format: the text of a value, as `parse` reads it back; listings show the
//     default in this form.
template <typename T>
struct Conversions {
  std::string type;
  std::function<platform::errors::Error(std::string_view text, T* out)> parse;
  std::function<std::string(const T& value)> format;
};

// The error of a text that `type`'s parse refused: `TYPE: parsing "TEXT":
// REASON`, REASON being the message of `reason`.
platform::errors::Error TypeParseError(std::string_view type, std::string_view text,
                                       const platform::errors::Error& reason);

// A flag of a type of the program's own, through its Conversions. Get gives
// the text form, since a dynamic value holds only the library's kinds.
// REQUIRES: T is copyable; parse and format are set.
template <typename T>
class TypedValue final : public Value, public ValueWithTypeDescription {
 public:
  // REQUIRES: p != nullptr and outlives the value.
  TypedValue(T* p, Conversions<T> conversions) : p_(p), conversions_(std::move(conversions)) {}
  DynamicValue Get() const override { return String(); }
  platform::errors::Error Set(std::string_view text) override {
    T parsed = *p_;
    if (platform::errors::Error err = conversions_.parse(text, &parsed)) {
      return TypeParseError(conversions_.type, text, err);
    }
    *p_ = std::move(parsed);
    return {};
  }
  std::string String() const override { return conversions_.format(*p_); }
  std::string TypeDescription() const override { return conversions_.type; }

 private:
  T* p_;
  Conversions<T> conversions_;
};

// Store the default `val` into the variable `p` and return `p` viewed as the
// matching kind. The variable is not owned by the value. REQUIRES: p !=
// nullptr and outlives the value.
std::shared_ptr<Value> NewDoubleValue(double val, double* p);
std::shared_ptr<Value> NewUint64Value(std::uint64_t val, std::uint64_t* p);
std::shared_ptr<Value> NewDurationValue(std::chrono::nanoseconds val, std::chrono::nanoseconds* p);
// Also REQUIRES: `val` is one of `choices` (the declarations check it).
std::shared_ptr<Value> NewChoiceValue(std::string val, std::vector<std::string> choices,
                                      std::string* p);
template <typename T>
std::shared_ptr<Value> NewTypedValue(T val, Conversions<T> conversions, T* p) {
  *p = std::move(val);
  return std::make_shared<TypedValue<T>>(p, std::move(conversions));
}

// A value of kind V together with the variable of type T that it views, so
// that the variable lives exactly as long as the value: what the
// declarations on a FlagSet hand out.
template <typename T, typename V>
struct OwnedVariable {
  template <typename... Args>
  explicit OwnedVariable(T initial, Args&&... args)
      : variable(std::move(initial)), value(&variable, std::forward<Args>(args)...) {}
  OwnedVariable(const OwnedVariable&) = delete;
  OwnedVariable& operator=(const OwnedVariable&) = delete;

  T variable;
  V value;
};

// A value of kind V over a new variable holding `initial`, which lives as long
// as the value; `*variable` is set to the variable.
template <typename V, typename T, typename... Args>
std::shared_ptr<Value> NewOwnedValue(T** variable, T initial, Args&&... args) {
  auto owned =
      std::make_shared<OwnedVariable<T, V>>(std::move(initial), std::forward<Args>(args)...);
  *variable = &owned->variable;
  return std::shared_ptr<Value>(owned, &owned->value);
}

}  // namespace orchard::base::flag
