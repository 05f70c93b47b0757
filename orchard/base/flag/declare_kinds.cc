// The package-level declarations of the kinds of kinds.h into CommandLine.
// Each counts one frame, as Bool and the others of declare.cc do, so the flag
// records the import path of its caller.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/internal/kind_checks.h"
#include "orchard/platform/callstack/callstack.h"

namespace orchard::base::flag {

// As in declare.cc, each variable lives until the process ends once the
// flag is installed.

double* Double(const std::string& flag_name, double value, const std::string& usage,
               DeclaringPackage package) {
  platform::callstack::Frame frame("orchard/base/flag.Double");
  internal::CheckDoubleDefault(flag_name, value);
  auto variable = std::make_unique<double>();
  CommandLine().DeclareFlag(NewDoubleValue(value, variable.get()), flag_name, usage, package);
  return variable.release();
}

std::uint64_t* Uint64(const std::string& flag_name, std::uint64_t value, const std::string& usage,
                      DeclaringPackage package) {
  platform::callstack::Frame frame("orchard/base/flag.Uint64");
  auto variable = std::make_unique<std::uint64_t>();
  CommandLine().DeclareFlag(NewUint64Value(value, variable.get()), flag_name, usage, package);
  return variable.release();
}

std::chrono::nanoseconds* Duration(const std::string& flag_name, std::chrono::nanoseconds value,
                                   const std::string& usage, DeclaringPackage package) {
  platform::callstack::Frame frame("orchard/base/flag.Duration");
  auto variable = std::make_unique<std::chrono::nanoseconds>();
  CommandLine().DeclareFlag(NewDurationValue(value, variable.get()), flag_name, usage, package);
  return variable.release();
}

std::string* Choice(const std::string& flag_name, const std::string& value,
                    const std::vector<std::string>& choices, const std::string& usage,
                    DeclaringPackage package) {
  platform::callstack::Frame frame("orchard/base/flag.Choice");
  internal::CheckChoices(flag_name, value, choices);
  auto variable = std::make_unique<std::string>();
  CommandLine().DeclareFlag(NewChoiceValue(value, choices, variable.get()), flag_name,
                            internal::ChoiceUsage(usage, choices), package);
  return variable.release();
}

namespace internal {

void DeclareVar(std::shared_ptr<Value> value, const std::string& flag_name,
                const std::string& usage, DeclaringPackage package) {
  platform::callstack::Frame frame("orchard/base/flag.Var");
  CommandLine().DeclareFlag(std::move(value), flag_name, usage, package);
}

}  // namespace internal
}  // namespace orchard::base::flag
