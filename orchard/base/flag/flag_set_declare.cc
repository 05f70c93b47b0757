// The typed declarations of a FlagSet. Each stands where a package-level
// declaration would on the call stack (one frame of its own), so the flag
// records the import path of the code that calls it. The variables belong
// to the flags' values: they live as long as the flags.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/internal/conversions.h"
#include "orchard/base/flag/internal/kind_checks.h"
#include "orchard/platform/callstack/callstack.h"

namespace orchard::base::flag {

bool* FlagSet::Bool(const std::string& flag_name, bool value, const std::string& usage,
                    DeclaringPackage package) {
  // The frame is a named local because it has to stay on the call stack until DeclareFlag has run;
  // an unnamed temporary would be gone at the end of its own statement. The same holds for the
  // other declarations below.
  platform::callstack::Frame frame("orchard/base/flag.(*FlagSet).Bool");
  bool* variable = nullptr;
  // NewOwnedValue is an argument here, so it runs before the body of DeclareFlag and gets the
  // address of `variable` to fill in. Until then the pointer is null, so the return has to come
  // after this statement.
  DeclareFlag(NewOwnedValue(&variable, value, internal::BoolConversions()), flag_name, usage, package);
  return variable;
}

std::int64_t* FlagSet::Int(const std::string& flag_name, std::int64_t value,
                           const std::string& usage, DeclaringPackage package) {
  platform::callstack::Frame frame("orchard/base/flag.(*FlagSet).Int");
  std::int64_t* variable = nullptr;
  // Only the typed default passes through here. Text is converted when the flag is set: -n=x is
  // refused then with "strconv.ParseInt: parsing "x": invalid syntax".
  DeclareFlag(NewOwnedValue(&variable, value, internal::IntConversions()), flag_name, usage, package);
  return variable;
}

// The default may be a temporary, as in String("text", "", "a text"): the pointer returned is to
// the string of the flag's value, not to `value`.
std::string* FlagSet::String(const std::string& flag_name, const std::string& value,
                             const std::string& usage, DeclaringPackage package) {
  platform::callstack::Frame frame("orchard/base/flag.(*FlagSet).String");
  std::string* variable = nullptr;
  DeclareFlag(NewOwnedValue(&variable, value, internal::StringConversions()), flag_name, usage, package);
  return variable;
}

std::vector<std::string>* FlagSet::StringList(const std::string& flag_name,
                                              const std::vector<std::string>& value,
                                              const std::string& usage, DeclaringPackage package) {
  platform::callstack::Frame frame("orchard/base/flag.(*FlagSet).StringList");
  std::vector<std::string>* variable = nullptr;
  DeclareFlag(NewOwnedValue(&variable, value, internal::StringListConversions()), flag_name, usage, package);
  return variable;
}

double* FlagSet::Double(const std::string& flag_name, double value, const std::string& usage,
                        DeclaringPackage package) {
  platform::callstack::Frame frame("orchard/base/flag.(*FlagSet).Double");
  // Comes before the variable and the flag are made, so if the check throws, the set is left as it
  // was.
  internal::CheckDoubleDefault(flag_name, value);
  double* variable = nullptr;
  DeclareFlag(NewOwnedValue(&variable, value, internal::DoubleConversions()), flag_name, usage, package);
  return variable;
}

// A negative default is converted modulo 2^64 at the call, before this body can see it: -1 arrives
// as 18446744073709551615.
std::uint64_t* FlagSet::Uint64(const std::string& flag_name, std::uint64_t value,
                               const std::string& usage, DeclaringPackage package) {
  platform::callstack::Frame frame("orchard/base/flag.(*FlagSet).Uint64");
  std::uint64_t* variable = nullptr;
  DeclareFlag(NewOwnedValue(&variable, value, internal::Uint64Conversions()), flag_name, usage, package);
  return variable;
}

// Coarser chrono durations convert without loss at the call: std::chrono::seconds(2) arrives as
// 2000000000. A bare integer does not compile, so the caller has to name a unit.
std::chrono::nanoseconds* FlagSet::Duration(const std::string& flag_name,
                                            std::chrono::nanoseconds value,
                                            const std::string& usage, DeclaringPackage package) {
  platform::callstack::Frame frame("orchard/base/flag.(*FlagSet).Duration");
  std::chrono::nanoseconds* variable = nullptr;
  DeclareFlag(NewOwnedValue(&variable, value, internal::DurationConversions()), flag_name, usage, package);
  return variable;
}

std::string* FlagSet::Choice(const std::string& flag_name, const std::string& value,
                             const std::vector<std::string>& choices, const std::string& usage,
                             DeclaringPackage package) {
  platform::callstack::Frame frame("orchard/base/flag.(*FlagSet).Choice");
  internal::CheckChoices(flag_name, value, choices);
  std::string* variable = nullptr;
  // One list feeds the check above, the conversions and the usage text, so the three cannot
  // disagree. The flag records the text that ChoiceUsage builds, not the caller's `usage`.
  DeclareFlag(NewOwnedValue(&variable, value, internal::ChoiceConversions(choices)), flag_name,
              internal::ChoiceUsage(usage, choices), package);
  return variable;
}

void FlagSet::DeclareVar(std::shared_ptr<Value> value, const std::string& flag_name,
                         const std::string& usage, DeclaringPackage package) {
  platform::callstack::Frame frame("orchard/base/flag.(*FlagSet).Var");
  // The caller brings the value object, so there is no variable to return. A caller that keeps its
  // own copy of the shared pointer shares the object with the flag; `value` must not be used after
  // this move.
  DeclareFlag(std::move(value), flag_name, usage, package);
}

}  // namespace orchard::base::flag
