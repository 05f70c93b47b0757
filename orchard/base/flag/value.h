// Flag values: turn command-line text into a program's variable and back.
//
// Parsing needs a flag's value to set the variable from an argument and to
// say whether the flag is boolean (it may then stand without an argument);
// declarations need its text for the default that listings show; -helpxml
// needs its current text and the name of its kind. A value answers all of
// these itself, through virtual members whose defaults fit a value that has
// nothing to say, so the library never asks a value what class it is: a
// program built without run-time type information works the same.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "orchard/platform/errors/errors.h"
#include "orchard/platform/stdflag/stdflag.h"

namespace orchard::base::flag {

namespace internal {
struct ValueAccess;
class ActingValue;
}  // namespace internal

// A dynamically typed flag value as Get returns it; std::monostate is "no
// value". The platform flag facility's type, so that values pass between the
// two unchanged.
using DynamicValue = platform::stdflag::DynamicValue;

// What every flag value offers: the platform flag facility's value (String,
// Set, IsBoolFlag, defaulting to false) that must also read itself back, so
// that any flag value can be declared in either place. Values are used by
// the main thread only.
//   Error Set(std::string_view text): parses `text` into the variable;
//     returns the parse error, or none.
//   std::string String() const: the current value as text.
//   bool IsBoolFlag() const: whether the flag is boolean; false unless
//     overridden.
class Value : public platform::stdflag::Value {
 public:
  // The current value.
  DynamicValue Get() const override = 0;
  // A short name of the value's kind ("int"), which -helpxml shows; none
  // (the default) leaves its <type> empty.
  virtual std::optional<std::string> TypeDescription() const { return std::nullopt; }
  // Whether listings show the flag's default in double quotes with
  // backslash escapes (as for text flags, so that an empty or odd default
  // stays visible) rather than as it is; false by default.
  virtual bool ListsDefaultQuoted() const { return false; }

 private:
  friend struct internal::ValueAccess;
  // Stores `saved`, a value that Get returned, into the variable exactly
  // (a list too, which no text brings back exactly); returns false,
  // changing nothing, when the value cannot (the default). Reached through
  // internal::ValueAccess by the library's testing component, which puts
  // every flag back as it was after a test.
  virtual bool Restore(const DynamicValue& /*saved*/) { return false; }
  // The address of the variable that the value views, or nullptr (the
  // default) when it does not say; the checks of checked.h use it to find
  // the flag of a variable.
  virtual const void* Variable() const { return nullptr; }
  // The conversion that the value lacks and needs ("parse" or "format"), or
  // "" when it lacks none (the default). Reached through
  // internal::ValueAccess by the declaration checks, which refuse such a
  // value before anything calls it.
  virtual std::string_view MissingConversion() const { return {}; }
  // The value as one of the library's own flags that act when parsing sets
  // them (-flagfile, -fromenv), or nullptr (the default): the parser asks
  // this rather than the value's class.
  virtual internal::ActingValue* Acting() { return nullptr; }
};

// What a flag's Set does when parse refuses a text.
enum class Refusal {
  // parse's error is a reason: Set returns `TYPE: parsing "TEXT": REASON`
  // (REASON being its message) and the variable keeps its value.
  kReportReason,
  // parse's error is returned as it is (the strconv kinds, whose errors
  // name the strconv operation) and the variable keeps its value.
  kKeepVariable,
  // parse's error is returned as it is and the variable takes what parse
  // left in it (the boolean kind's false; the integer kind's 0 or nearest
  // limit).
  kStoreParsed,
};

// How a flag type T reads from and prints as text: the one record behind
// every kind, the library's own and those of a program.
//   type: its name, shown by -helpxml as <type> and opening the errors of
//     Refusal::kReportReason;
//   parse: reads `text` into *out, or returns why it cannot: for a type of
//     the program's own the reason (such as "want plain, red or green"),
//     which the flag puts after `TYPE: parsing "TEXT": `;
//   format: the text of a value, as `parse` reads it back; listings show the
//     default in this form.
// The fields after these have the defaults that suit a type of the
// program's own; the library's own kinds set them as they need.
template <typename T>
struct Conversions {
  std::string type;
  std::function<platform::errors::Error(std::string_view text, T* out)> parse;
  std::function<std::string(const T& value)> format;
  // Whether the flag is boolean (Value::IsBoolFlag).
  bool boolean = false;
  // Whether listings quote the default (Value::ListsDefaultQuoted).
  bool quoted_default = false;
  // What a refused text does.
  Refusal refusal = Refusal::kReportReason;
};

// The error of a text that `type`'s parse refused: `TYPE: parsing "TEXT":
// REASON`, REASON being the message of `reason`.
platform::errors::Error TypeParseError(std::string_view type, std::string_view text,
                                       const platform::errors::Error& reason);

namespace internal {
// Whether a DynamicValue can hold a T as one of its own types.
template <typename T, typename Variant>
struct IsHeldBy;
template <typename T, typename... Types>
struct IsHeldBy<T, std::variant<Types...>> : std::bool_constant<(std::is_same_v<T, Types> || ...)> {
};
template <typename T>
inline constexpr bool kHeldByDynamicValue = IsHeldBy<T, DynamicValue>::value;
}  // namespace internal

// A flag value of type T through its Conversions: every kind of this
// library is one, with the kind's own record. A view onto one variable that
// it does not own; Set parses into it (see Refusal for a refused text),
// String formats it. Get gives the variable itself when a DynamicValue can
// hold its type, else its text. REQUIRES: T is copyable. A value whose parse
// or format is unset is refused when it is declared.
template <typename T>
class TypedValue final : public Value {
 public:
  // REQUIRES: p != nullptr and outlives the value.
  TypedValue(T* p, Conversions<T> conversions) : p_(p), conversions_(std::move(conversions)) {}

  DynamicValue Get() const override {
    if constexpr (internal::kHeldByDynamicValue<T>) {
      return *p_;
    } else {
      return String();
    }
  }
  platform::errors::Error Set(std::string_view text) override {
    if (conversions_.refusal == Refusal::kStoreParsed) return conversions_.parse(text, p_);
    T parsed = *p_;
    platform::errors::Error err = conversions_.parse(text, &parsed);
    if (!err) {
      *p_ = std::move(parsed);
    } else if (conversions_.refusal == Refusal::kReportReason) {
      return TypeParseError(conversions_.type, text, err);
    }
    return err;
  }
  std::string String() const override { return conversions_.format(*p_); }
  bool IsBoolFlag() const override { return conversions_.boolean; }
  std::optional<std::string> TypeDescription() const override { return conversions_.type; }
  bool ListsDefaultQuoted() const override { return conversions_.quoted_default; }

 private:
  bool Restore(const DynamicValue& saved) override {
    if constexpr (internal::kHeldByDynamicValue<T>) {
      if (const T* held = std::get_if<T>(&saved)) {
        *p_ = *held;
        return true;
      }
    }
    return false;
  }
  const void* Variable() const override { return p_; }
  std::string_view MissingConversion() const override {
    if (!conversions_.parse) return "parse";
    if (!conversions_.format) return "format";
    return {};
  }

  T* p_;
  Conversions<T> conversions_;
};

// Stores the default `val` into the variable `p` and returns `p` viewed
// through `conversions`. The variable is not owned by the value. REQUIRES:
// p != nullptr and outlives the value.
template <typename T>
std::shared_ptr<Value> NewTypedValue(T val, Conversions<T> conversions, T* p) {
  *p = std::move(val);
  return std::make_shared<TypedValue<T>>(p, std::move(conversions));
}

// The library's four basic kinds, each a TypedValue over its record:
//   boolean: Set takes the twelve spellings of strconv::ParseBool and stores
//     false (with the parse error) for any other text; String is "true" or
//     "false"; boolean; type "bool".
//   integer: Set takes the signed 64-bit grammar of strconv::ParseInt (base
//     prefixes, underscores) and stores its result even on failure (0 for a
//     syntax error, the nearest limit for a range error); String is
//     decimal; type "int".
//   text: Set stores any text unchanged and never fails; String is the text
//     itself; listings quote the default; type "string".
//   list of texts: Set splits its text at every "," (empty pieces kept,
//     nothing trimmed; the empty text gives one empty piece) and replaces the
//     whole list; it never fails. String joins the elements with "," and
//     escapes nothing, so an element holding "," does not survive a round
//     trip. Type "comma delimited string".
// Each stores the default `val` into the variable `p` and returns `p` viewed
// as its kind. The variable is not owned by the value. REQUIRES: p !=
// nullptr and outlives the value.
std::shared_ptr<Value> NewBoolValue(bool val, bool* p);
std::shared_ptr<Value> NewIntValue(std::int64_t val, std::int64_t* p);
std::shared_ptr<Value> NewStringValue(std::string val, std::string* p);
std::shared_ptr<Value> NewStringListValue(std::vector<std::string> val,
                                          std::vector<std::string>* p);

}  // namespace orchard::base::flag
