// Command-line parsing: one argument at a time into a set's declared flags,
// the request names, the negated boolean form, undefined flags and the flag
// undefok that tolerates some of them; and the process-wide Parse.
#include <fmt/format.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/internal/set_value.h"
#include "orchard/base/flag/internal/standard_flag.h"
#include "orchard/base/flag/internal/state.h"
#include "orchard/base/flag/internal/value_checks.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/io/io.h"
#include "orchard/platform/panic/panic.h"
#include "orchard/platform/process/process.h"
#include "orchard/platform/stdflag/stdflag.h"
#include "orchard/platform/strconv/strconv.h"

namespace orchard::base::flag {
namespace {

using platform::errors::Error;

constexpr const char* kUndefokUsage =
    "comma-separated list of flag names that it is OK to specify on the command line even if "
    "the program does not define a flag with that name.  IMPORTANT: flags in this list that "
    "have arguments MUST use the flag=value format";

// The name and the value of one flag argument, the leading minus signs taken
// off.
struct FlagArgument {
  std::string name;
  bool has_value = false;
  std::string value;
};

// Splits "name=value" at the first "=" from the second character on; a
// leading "=" never counts (such names are refused before this).
FlagArgument SplitFlagArgument(std::string body) {
  FlagArgument arg;
  std::size_t eq = body.find('=', 1);
  if (eq == std::string::npos) {
    arg.name = std::move(body);
  } else {
    arg.has_value = true;
    arg.value = body.substr(eq + 1);
    arg.name = body.substr(0, eq);
  }
  return arg;
}

// " -x -y" for the undefined names x and y that undefok does not tolerate:
// a name is tolerated when it equals an entry of the list, or is "no"
// followed by one. The list is looked up through a hash set, so a long list
// and many undefined names cost time linear in their sizes.
std::string UntoleratedNames(const std::vector<std::string>& undefineds) {
  const std::vector<std::string>* undefok = internal::PackageState().undef_ok;
  std::unordered_set<std::string_view> ok;
  if (undefok != nullptr && !undefineds.empty()) ok.insert(undefok->begin(), undefok->end());
  auto tolerated = [&ok](std::string_view name) {
    return ok.contains(name) || (name.starts_with("no") && ok.contains(name.substr(2)));
  };
  std::string listed;
  for (const std::string& name : undefineds) {
    if (tolerated(name)) continue;
    listed += " -";
    listed += name;
  }
  return listed;
}

void ImportFlag(const platform::stdflag::Flag& std_flag) {
  auto flag = std::make_shared<Flag>();
  flag->name = std_flag.name;
  flag->usage = std_flag.usage;
  flag->value = std::make_shared<internal::StandardFlag>(std_flag.value);
  flag->def_value = std_flag.def_value;
  flag->import_path = "imported";
  internal::FlagSetAccess::Install(CommandLine(), std::move(flag));
}

// Imports the platform's own flags into CommandLine, once per process: the
// platform packages, which may not use this library, declare their flags
// there, and the one command line must reach them.
void ImportAll(internal::State& state) {
  if (state.import_done) return;
  platform::stdflag::VisitAll([&state](const platform::stdflag::Flag& std_flag) {
    if (state.imported->insert(std_flag.name).second) ImportFlag(std_flag);
  });
  state.import_done = true;
  state.imported.reset();
}

}  // namespace

namespace internal {

void DeclareUndefok(State& state) { state.undef_ok = StringList("undefok", {}, kUndefokUsage); }

}  // namespace internal

std::pair<bool, Error> FlagSet::ParseOne() {
  if (!HasArg()) return {false, {}};
  const std::string& s = args_[next_arg_];
  if (s.size() < 2 || s[0] != '-') return {false, {}};
  std::size_t minuses = 1;
  if (s[1] == '-') {
    minuses = 2;
    if (s.size() == 2) {  // "--" ends the flags
      ++next_arg_;
      return {false, {}};
    }
  }
  if (s[minuses] == '-' || s[minuses] == '=') {
    return {false, Errorf("bad flag syntax: " + s)};
  }
  FlagArgument arg = SplitFlagArgument(TakeArg().substr(minuses));

  // A declared flag wins over every request name and form below.
  std::shared_ptr<Flag> flag = FindFormal(arg.name);
  if (flag == nullptr) {
    if (arg.name == "help") {
      if (!arg.has_value && HasArg()) {
        arg.value = TakeArg();
        arg.has_value = true;
      }
      Help(arg.has_value, arg.value);
    }
    if (arg.name == "helpxml") {
      if (Error err = HelpXml()) (void)Output().Write(err.Message());
      return {false, ErrHelp()};
    }
    if (arg.name == "helpfull") {
      DefaultUsage(*this);
      return {false, ErrHelp()};
    }
    if (arg.name == "helpshort") Help(false, "");
    if (arg.name == "only_check_args") {
      internal::PackageState().only_check_args = true;
      return {true, {}};
    }
    if (arg.name.size() > 2 && arg.name.starts_with("no")) {
      std::shared_ptr<Flag> negated = FindFormal(arg.name.substr(2));
      if (IsBoolean(negated.get())) {
        flag = std::move(negated);
        arg.name.erase(0, 2);
        arg.has_value = true;
        arg.value = "false";
      }
    }
    if (flag == nullptr) {
      undefineds_.push_back(std::move(arg.name));
      return {true, {}};
    }
  }

  if (IsBoolean(flag.get())) {
    // A boolean flag never takes the next argument as its value.
    if (arg.has_value) {
      if (Error err = internal::SetValue(*flag->value, arg.value)) {
        return {false,
                Errorf(fmt::format("invalid boolean value {} for  -{}: {}",
                                   platform::strconv::Quote(arg.value), arg.name, err.Message()))};
      }
    } else if (Error err = internal::SetValue(*flag->value, "true")) {
      return {false, Errorf(fmt::format("invalid boolean flag {}: {}", arg.name, err.Message()))};
    }
  } else {
    if (!arg.has_value) {
      if (!HasArg()) return {false, Errorf("flag needs an argument: -" + arg.name)};
      arg.value = TakeArg();
    }
    if (Error err = internal::SetValue(*flag->value, arg.value)) {
      return {false,
              Errorf(fmt::format("invalid value {} for flag -{}: {}",
                                 platform::strconv::Quote(arg.value), arg.name, err.Message()))};
    }
  }
  actual_[arg.name] = std::move(flag);
  return {true, {}};
}

Error FlagSet::Parse(std::vector<std::string> arguments) {
  parsed_ = true;
  args_ = std::move(arguments);
  next_arg_ = 0;
  undefineds_.clear();
  Error failure;
  {
    // The arguments taken leave the list in one step, which keeps parsing
    // linear in the length of the command line; also when a help request or
    // a panic leaves the loop early, so that what is left is a tail.
    struct DropTaken {
      FlagSet& set;
      ~DropTaken() {
        set.args_.erase(set.args_.begin(),
                        set.args_.begin() + static_cast<std::ptrdiff_t>(set.next_arg_));
        set.next_arg_ = 0;
      }
    } drop_taken{*this};
    for (;;) {
      auto [go_on, err] = ParseOne();
      if (go_on) continue;
      failure = std::move(err);
      break;
    }
  }
  // Undefined names met before a failing argument are not reported.
  if (failure) return HandleError(failure);
  // undefok is judged after the whole command line, so it may stand before
  // or after the flags it tolerates.
  if (std::string listed = UntoleratedNames(undefineds_); !listed.empty()) {
    return HandleError(Errorf("flags provided but not defined:" + listed));
  }
  // Checked values and required flags are judged once every argument is in,
  // all in one message.
  if (std::string refused = internal::RefusedValues(*this); !refused.empty()) {
    return HandleError(Errorf(std::move(refused)));
  }
  if (internal::PackageState().only_check_args) platform::process::Exit(0);
  return {};
}

void Parse() {
  internal::State& state = internal::PackageState();
  if (state.parsed) {
    platform::panic::Raise(
        "flag.Parse called multiple times (only grove.Init should call flag.Parse)");
  }
  state.parsed = true;
  ImportAll(state);
  // The imported flags share their value objects with the platform's
  // facility, so they receive their values through CommandLine; this only
  // marks the facility parsed.
  if (!platform::stdflag::Parsed()) platform::stdflag::Parse();
  const std::vector<std::string>& process_args = platform::process::Args();
  std::vector<std::string> rest;
  if (process_args.size() > 1) rest.assign(process_args.begin() + 1, process_args.end());
  (void)CommandLine().Parse(std::move(rest));  // CommandLine exits on error
}

}  // namespace orchard::base::flag
