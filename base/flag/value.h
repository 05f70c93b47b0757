// Flag values: turn command-line text into a program's variable and back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/errors/errors.h"

namespace orchard::base::flag {

// A dynamically typed flag value as Get returns it; std::monostate is "no
// value".
using DynamicValue =
    std::variant<std::monostate, bool, std::int64_t, std::string, std::vector<std::string>>;

// What every flag value offers. Values are used by the main thread only.
class Value {
 public:
  virtual ~Value() = default;
  // The current value.
  virtual DynamicValue Get() const = 0;
  // Parses `text` into the variable; returns the parse error, or none.
  virtual platform::errors::Error Set(std::string_view text) = 0;
  // The current value as text.
  virtual std::string String() const = 0;
};

// Optional capability: a value that answers true belongs to a boolean flag,
// which may stand on the command line without an argument. Found with
// dynamic_cast.
class BoolFlag {
 public:
  virtual ~BoolFlag() = default;
  virtual bool IsBoolFlag() const = 0;
};

// Optional capability: a short name of the value's kind, shown by the XML
// help. Found with dynamic_cast.
class ValueWithTypeDescription {
 public:
  virtual ~ValueWithTypeDescription() = default;
  virtual std::string TypeDescription() const = 0;
};

}  // namespace orchard::base::flag
