// The platform's own command-line flag facility: a process-wide registry in
// which code may declare flags. It is how a package of the platform layer
// gets a flag on the program's command line: such a package may not use the
// flag library (orchard/base/flag), which sits above it, so it declares here,
// and the flag library's Parse imports every flag declared here into its own
// process-wide set before it parses the command line. One command line then
// sets both, and -help and -helpxml show both. The facility itself only
// records declarations and a parsed mark.
//
// Everything here is for the main thread only and is not locked.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "orchard/platform/errors/errors.h"

namespace orchard::platform::stdflag {

// A dynamically typed value as Value::Get reads it back; std::monostate is "no
// value". Durations are counted in nanoseconds.
using DynamicValue =
    std::variant<std::monostate, bool, std::int64_t, std::string, std::vector<std::string>, double,
                 std::uint64_t, std::chrono::nanoseconds>;

// The value object of a flag: its text form and its parse operation, and two
// questions whose defaults suit a value that cannot answer them.
class Value {
 public:
  virtual ~Value() = default;
  // The current value as text.
  virtual std::string String() const = 0;
  // Parses `text` into the value; returns the parse error, or none.
  virtual errors::Error Set(std::string_view text) = 0;
  // The current value read back; the default is std::monostate, no value.
  virtual DynamicValue Get() const { return {}; }
  // Whether the flag is boolean, which may be given without an argument;
  // the default is false.
  virtual bool IsBoolFlag() const { return false; }
};

// One declared flag.
struct Flag {
  std::string name;                       // without dashes
  std::string usage;                      // one-line help text
  std::shared_ptr<stdflag::Value> value;  // shared with whoever imports the flag
  std::string def_value;                  // Value->String() at declaration
};

// Declares a flag named `name` with the value object `value` (not null); the
// default text is value->String(), taken now. A name already declared stops
// the process with the panic "stdflag: flag redefined: NAME".
void Var(std::shared_ptr<Value> value, const std::string& name, const std::string& usage);

// Declares a boolean flag (its value reads back and answers IsBoolFlag
// true) holding `value`; returns its variable, which lives until the process
// ends. Panics as Var does.
bool* Bool(const std::string& name, bool value, const std::string& usage);

// Declares a text flag (its value reads back) holding `value`; returns its
// variable, which lives until the process ends. Panics as Var does.
std::string* String(const std::string& name, const std::string& value, const std::string& usage);

// Calls fn once for every declared flag in ascending byte order of the
// names. The list is taken before the first call, so flags declared by fn
// are not visited.
void VisitAll(const std::function<void(const Flag&)>& fn);

// Whether Parse has run.
bool Parsed();

// Parses an empty argument list, which only marks the facility parsed.
// Idempotent.
void Parse();

}  // namespace orchard::platform::stdflag
