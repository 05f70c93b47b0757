// Flag values: turn command-line text into a program's variable and back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orchard/platform/errors/errors.h"
#include "orchard/platform/stdflag/stdflag.h"

namespace orchard::base::flag {

namespace internal {
struct ValueAccess;
}  // namespace internal

// A dynamically typed flag value as Get returns it; std::monostate is "no
// value". The platform flag facility's type, so that values pass between the
// two unchanged.
using DynamicValue = platform::stdflag::DynamicValue;

// What every flag value offers: the platform flag facility's value (String,
// Set) that also reads itself back (Get), so that any flag value can be
// declared in either place. Values are used by the main thread only.
//   DynamicValue Get() const: the current value.
//   Error Set(std::string_view text): parses `text` into the variable;
//     returns the parse error, or none.
//   std::string String() const: the current value as text.
class Value : public platform::stdflag::Value, public platform::stdflag::Getter {};

// Optional capability: a value that answers true belongs to a boolean flag,
// which may stand on the command line without an argument. Found with
// dynamic_cast. The platform flag facility's interface.
using BoolFlag = platform::stdflag::BoolFlag;

// Optional capability: a short name of the value's kind, shown by the XML
// help. Found with dynamic_cast.
class ValueWithTypeDescription {
 public:
  virtual ~ValueWithTypeDescription() = default;
  virtual std::string TypeDescription() const = 0;
};

// The library's own value kinds. Each is a view onto one variable that the
// declaration allocates and that lives until the process ends; the value
// does not own it. Set writes into that variable, so the declaring code reads
// the parsed value through it. Main thread only.

// A boolean flag: Set takes the twelve spellings of strconv::ParseBool and
// stores false (with the parse error) for any other text; String is "true"
// or "false".
class BoolValue final : public Value, public BoolFlag, public ValueWithTypeDescription {
 public:
  // REQUIRES: p != nullptr and outlives the value.
  explicit BoolValue(bool* p) : p_(p) {}
  DynamicValue Get() const override;
  platform::errors::Error Set(std::string_view text) override;
  std::string String() const override;
  // Always true.
  bool IsBoolFlag() const override;
  // "bool".
  std::string TypeDescription() const override;

 private:
  bool* p_;
};

// An integer flag: Set takes the signed 64-bit grammar of strconv::ParseInt
// (base prefixes, underscores) and stores its result even on failure (0 for
// a syntax error, the nearest limit for a range error); String is decimal.
class IntValue final : public Value, public ValueWithTypeDescription {
 public:
  // REQUIRES: p != nullptr and outlives the value.
  explicit IntValue(std::int64_t* p) : p_(p) {}
  DynamicValue Get() const override;
  platform::errors::Error Set(std::string_view text) override;
  std::string String() const override;
  // "int".
  std::string TypeDescription() const override;

 private:
  std::int64_t* p_;
};

// A text flag: Set stores any text unchanged and never fails; String is the
// text itself, unquoted.
class StringValue final : public Value, public ValueWithTypeDescription {
 public:
  // REQUIRES: p != nullptr and outlives the value.
  explicit StringValue(std::string* p) : p_(p) {}
  DynamicValue Get() const override;
  platform::errors::Error Set(std::string_view text) override;
  std::string String() const override;
  // "string".
  std::string TypeDescription() const override;

 private:
  std::string* p_;
};

// A list-of-texts flag: Set splits its text at every "," (empty pieces kept,
// nothing trimmed; the empty text gives one empty piece) and replaces the
// whole list; it never fails. String joins the elements with "," and escapes
// nothing, so an element holding "," does not survive a round trip.
class StringListValue final : public Value, public ValueWithTypeDescription {
 public:
  // REQUIRES: p != nullptr and outlives the value.
  explicit StringListValue(std::vector<std::string>* p) : p_(p) {}
  DynamicValue Get() const override;
  platform::errors::Error Set(std::string_view text) override;
  std::string String() const override;
  // "comma delimited string".
  std::string TypeDescription() const override;

 private:
  friend struct internal::ValueAccess;
  std::vector<std::string>* p_;
};

// Store the default `val` into the variable `p` and return `p` viewed as the
// matching kind. The variable is not owned by the value. REQUIRES: p !=
// nullptr and outlives the value.
std::shared_ptr<Value> NewBoolValue(bool val, bool* p);
std::shared_ptr<Value> NewIntValue(std::int64_t val, std::int64_t* p);
std::shared_ptr<Value> NewStringValue(std::string val, std::string* p);
std::shared_ptr<Value> NewStringListValue(std::vector<std::string> val,
                                          std::vector<std::string>* p);

}  // namespace orchard::base::flag
