// Declaring flags: the package-level declarations into CommandLine, the
// Flag record they build and its entry into a set.
#include <fmt/format.h>

#include <memory>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/internal/declaration_checks.h"
#include "orchard/base/flag/internal/declared_last.h"
#include "orchard/base/flag/internal/never_parsed.h"
#include "orchard/base/flag/internal/state.h"
#include "orchard/base/importpath/importpath.h"
#include "orchard/platform/callstack/callstack.h"
#include "orchard/platform/panic/panic.h"
#include "orchard/platform/strconv/strconv.h"

namespace orchard::base::flag {
namespace {

// What ImportPath answers when it cannot tell the package.
constexpr std::string_view kUnknownImportPath = "???";

}  // namespace

void FlagSet::DeclareFlag(std::shared_ptr<flag::Value> value, const std::string& flag_name,
                          const std::string& usage, DeclaringPackage package) {
  platform::callstack::Frame frame("orchard/base/flag.(*FlagSet).declareFlag");
  auto flag = std::make_shared<Flag>();
  // Counted from ImportPath, frame 0 is ImportPath, 1 this function, 2 the
  // package-level declaration (Bool, Int, ...) and 3 the code that called
  // it; from here that frame is 2 up. Code that names no frames of its own
  // (a program's files, as a rule) is known by its file's package instead.
  if (platform::callstack::Lookup(2).exists || package.import_path == nullptr) {
    flag->import_path = importpath::ImportPath(3);
  } else {
    flag->import_path = package.import_path;
  }
  if (flag->import_path == kUnknownImportPath) {
    (void)Output().Write(fmt::format(
        "flag -{}: cannot tell which package declared it; help requests will not list it\n",
        flag_name));
  }
  internal::CheckDeclaration(*this, value.get(), flag_name, flag->import_path);
  flag->important = flag->import_path == "main";
  // A program that is given its flags and never parses the command line
  // hears of it when it ends.
  if (internal::IsCommandLine(*this)) internal::WarnAtExitIfNeverParsed();
  flag->def_value = value->String();
  flag->name = flag_name;
  flag->usage = usage;
  flag->value = std::move(value);
  flag->hidden = false;
  internal::NoteDeclared(*this, flag);
  Install(std::move(flag));
}

void FlagSet::Install(std::shared_ptr<Flag> flag) {
  const Flag* earlier = Lookup(flag->name);
  if (earlier != nullptr) {
    // Only CommandLine knows replaceable names, and the new declarer decides.
    bool replaceable =
        internal::IsCommandLine(*this) &&
        internal::PackageState().replaceable_flags.contains({flag->name, flag->import_path});
    if (!replaceable) {
      std::string text =
          fmt::format("{} flag redefined: {} first defined at: {} redefined at: {}", name_,
                      flag->name, platform::strconv::Quote(earlier->import_path),
                      platform::strconv::Quote(flag->import_path));
      (void)Output().Write(text + "\n");  // the panic follows whether or not this lands
      platform::panic::Raise(std::move(text));
    }
  }
  // A replaced flag's variable keeps its default: parsing reaches only the
  // new flag.
  std::string key = flag->name;
  formal_[key] = std::move(flag);
}

// Each declaration's variable lives until the process ends once the flag is
// installed; a refused declaration panics and frees it on the way out.

bool* Bool(const std::string& flag_name, bool value, const std::string& usage,
           DeclaringPackage package) {
  platform::callstack::Frame frame("orchard/base/flag.Bool");
  auto variable = std::make_unique<bool>();
  CommandLine().DeclareFlag(NewBoolValue(value, variable.get()), flag_name, usage, package);
  return variable.release();
}

std::int64_t* Int(const std::string& flag_name, std::int64_t value, const std::string& usage,
                  DeclaringPackage package) {
  platform::callstack::Frame frame("orchard/base/flag.Int");
  auto variable = std::make_unique<std::int64_t>();
  CommandLine().DeclareFlag(NewIntValue(value, variable.get()), flag_name, usage, package);
  return variable.release();
}

std::string* String(const std::string& flag_name, const std::string& value,
                    const std::string& usage, DeclaringPackage package) {
  platform::callstack::Frame frame("orchard/base/flag.String");
  auto variable = std::make_unique<std::string>();
  CommandLine().DeclareFlag(NewStringValue(value, variable.get()), flag_name, usage, package);
  return variable.release();
}

std::vector<std::string>* StringList(const std::string& flag_name,
                                     const std::vector<std::string>& value,
                                     const std::string& usage, DeclaringPackage package) {
  platform::callstack::Frame frame("orchard/base/flag.StringList");
  auto variable = std::make_unique<std::vector<std::string>>();
  CommandLine().DeclareFlag(NewStringListValue(value, variable.get()), flag_name, usage,
                            package);
  return variable.release();
}

}  // namespace orchard::base::flag
