// Declaring flags: the package-level declarations into CommandLine, the
// Flag record they build and its entry into a set.
#include <fmt/format.h>

#include <memory>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/internal/state.h"
#include "orchard/base/importpath/importpath.h"
#include "orchard/platform/callstack/callstack.h"
#include "orchard/platform/panic/panic.h"
#include "orchard/platform/strconv/strconv.h"

namespace orchard::base::flag {

void FlagSet::declareFlag(std::shared_ptr<flag::Value> value, const std::string& flag_name,
                          const std::string& usage) {
  platform::callstack::Frame frame("orchard/base/flag.(*FlagSet).declareFlag");
  // Frame 0 is ImportPath, 1 this function, 2 the package-level declaration
  // (Bool, Int, ...) and 3 the code that called it.
  auto flag = std::make_shared<Flag>();
  flag->ImportPath = importpath::ImportPath(3);
  flag->Important = flag->ImportPath == "main";
  flag->DefValue = value->String();
  flag->Name = flag_name;
  flag->Usage = usage;
  flag->Value = std::move(value);
  flag->Hidden = false;
  install(std::move(flag));
}

void FlagSet::install(std::shared_ptr<Flag> flag) {
  Flag* earlier = Lookup(flag->Name);
  if (earlier != nullptr) {
    // Only CommandLine knows replaceable names, and the new declarer decides.
    bool replaceable =
        internal::IsCommandLine(*this) &&
        internal::Package().replaceableFlags.contains({flag->Name, flag->ImportPath});
    if (!replaceable) {
      std::string text =
          fmt::format("{} flag redefined: {} first defined at: {} redefined at: {}", name,
                      flag->Name, platform::strconv::Quote(earlier->ImportPath),
                      platform::strconv::Quote(flag->ImportPath));
      (void)Output().Write(text + "\n");  // the panic follows whether or not this lands
      platform::panic::Raise(std::move(text));
    }
  }
  if (formal == nullptr) formal = std::make_unique<std::map<std::string, std::shared_ptr<Flag>>>();
  // A replaced flag's variable keeps its default: parsing reaches only the
  // new flag.
  std::string key = flag->Name;
  (*formal)[key] = std::move(flag);
}

// Each declaration's variable lives until the process ends once the flag is
// installed; a refused declaration panics and frees it on the way out.

bool* Bool(const std::string& flag_name, bool value, const std::string& usage) {
  platform::callstack::Frame frame("orchard/base/flag.Bool");
  auto variable = std::make_unique<bool>();
  CommandLine().declareFlag(newBoolValue(value, variable.get()), flag_name, usage);
  return variable.release();
}

std::int64_t* Int(const std::string& flag_name, std::int64_t value, const std::string& usage) {
  platform::callstack::Frame frame("orchard/base/flag.Int");
  auto variable = std::make_unique<std::int64_t>();
  CommandLine().declareFlag(newIntValue(value, variable.get()), flag_name, usage);
  return variable.release();
}

std::string* String(const std::string& flag_name, const std::string& value,
                    const std::string& usage) {
  platform::callstack::Frame frame("orchard/base/flag.String");
  auto variable = std::make_unique<std::string>();
  CommandLine().declareFlag(newStringValue(value, variable.get()), flag_name, usage);
  return variable.release();
}

std::vector<std::string>* StringList(const std::string& flag_name,
                                     const std::vector<std::string>& value,
                                     const std::string& usage) {
  platform::callstack::Frame frame("orchard/base/flag.StringList");
  auto variable = std::make_unique<std::vector<std::string>>();
  CommandLine().declareFlag(newStringListValue(value, variable.get()), flag_name, usage);
  return variable.release();
}

}  // namespace orchard::base::flag
