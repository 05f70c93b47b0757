// Command-line parsing: one argument at a time into a set's declared flags,
// the request names, the negated boolean form, undefined flags and the flag
// undefok that tolerates some of them; and the process-wide Parse.
#include <fmt/format.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/internal/state.h"
#include "orchard/base/flag/standard_flag.h"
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

// The declared flag `name` of `set` as its shared record, or nullptr.
std::shared_ptr<Flag> FindFormal(const FlagSet& set, const std::string& name) {
  if (set.formal == nullptr) return nullptr;
  auto it = set.formal->find(name);
  return it == set.formal->end() ? nullptr : it->second;
}

// Takes the first argument off the front of `args`. REQUIRES: not empty.
std::string TakeFront(std::vector<std::string>& args) {
  std::string front = std::move(args.front());
  args.erase(args.begin());
  return front;
}

// Whether `name` is tolerated by an entry of the undefok list: equal to the
// entry, or "no" followed by it.
bool Tolerated(const std::string& name, const std::vector<std::string>& undefok) {
  for (const std::string& ok : undefok) {
    if (name == ok || name == "no" + ok) return true;
  }
  return false;
}

// " -x -y" for the undefined names x and y that undefok does not tolerate.
std::string UntoleratedNames(const std::vector<std::string>& undefineds) {
  const std::vector<std::string>* undefok = internal::Package().undefOK;
  std::string listed;
  for (const std::string& name : undefineds) {
    if (undefok != nullptr && Tolerated(name, *undefok)) continue;
    listed += " -";
    listed += name;
  }
  return listed;
}

void ImportFlag(const platform::stdflag::Flag& std_flag) {
  auto flag = std::make_shared<Flag>();
  flag->Name = std_flag.Name;
  flag->Usage = std_flag.Usage;
  flag->Value = std::make_shared<standardFlag>(std_flag.Value);
  flag->DefValue = std_flag.DefValue;
  flag->ImportPath = "imported";
  CommandLine().install(std::move(flag));
}

// Imports the platform's own flags into CommandLine, once per process.
void ImportAll(internal::State& state) {
  if (state.importDone) return;
  platform::stdflag::VisitAll([&state](const platform::stdflag::Flag& std_flag) {
    if (state.imported->insert(std_flag.Name).second) ImportFlag(std_flag);
  });
  state.importDone = true;
  state.imported.reset();
}

}  // namespace

namespace internal {

void declareUndefok(State& state) { state.undefOK = StringList("undefok", {}, kUndefokUsage); }

}  // namespace internal

std::pair<bool, Error> FlagSet::parseOne() {
  if (args.empty()) return {false, {}};
  const std::string& s = args.front();
  if (s.size() < 2 || s[0] != '-') return {false, {}};
  std::size_t minuses = 1;
  if (s[1] == '-') {
    minuses = 2;
    if (s.size() == 2) {  // "--" ends the flags
      args.erase(args.begin());
      return {false, {}};
    }
  }
  if (s[minuses] == '-' || s[minuses] == '=') {
    return {false, errorf("bad flag syntax: " + s)};
  }
  FlagArgument arg = SplitFlagArgument(TakeFront(args).substr(minuses));

  // A declared flag wins over every request name and form below.
  std::shared_ptr<Flag> flag = FindFormal(*this, arg.name);
  if (flag == nullptr) {
    if (arg.name == "help") {
      if (!arg.has_value && !args.empty()) {
        arg.value = TakeFront(args);
        arg.has_value = true;
      }
      help(arg.has_value, arg.value);
    }
    if (arg.name == "helpxml") {
      if (Error err = helpXML()) (void)Output().Write(err.message());
      return {false, ErrHelp()};
    }
    if (arg.name == "helpfull") {
      defaultUsage(*this);
      return {false, ErrHelp()};
    }
    if (arg.name == "helpshort") help(false, "");
    if (arg.name == "only_check_args") {
      internal::Package().onlyCheckArgs = true;
      return {true, {}};
    }
    if (arg.name.size() > 2 && arg.name.starts_with("no")) {
      std::shared_ptr<Flag> negated = FindFormal(*this, arg.name.substr(2));
      if (IsBoolean(negated.get())) {
        flag = std::move(negated);
        arg.name.erase(0, 2);
        arg.has_value = true;
        arg.value = "false";
      }
    }
    if (flag == nullptr) {
      undefineds.push_back(std::move(arg.name));
      return {true, {}};
    }
  }

  if (IsBoolean(flag.get())) {
    // A boolean flag never takes the next argument as its value.
    if (arg.has_value) {
      if (Error err = flag->Value->Set(arg.value)) {
        return {false,
                errorf(fmt::format("invalid boolean value {} for  -{}: {}",
                                   platform::strconv::Quote(arg.value), arg.name, err.message()))};
      }
    } else if (Error err = flag->Value->Set("true")) {
      return {false, errorf(fmt::format("invalid boolean flag {}: {}", arg.name, err.message()))};
    }
  } else {
    if (!arg.has_value) {
      if (args.empty()) return {false, errorf("flag needs an argument: -" + arg.name)};
      arg.value = TakeFront(args);
    }
    if (Error err = flag->Value->Set(arg.value)) {
      return {false,
              errorf(fmt::format("invalid value {} for flag -{}: {}",
                                 platform::strconv::Quote(arg.value), arg.name, err.message()))};
    }
  }
  if (actual == nullptr) actual = std::make_unique<std::map<std::string, std::shared_ptr<Flag>>>();
  (*actual)[arg.name] = std::move(flag);
  return {true, {}};
}

Error FlagSet::Parse(std::vector<std::string> arguments) {
  parsed = true;
  args = std::move(arguments);
  undefineds.clear();
  for (;;) {
    auto [go_on, err] = parseOne();
    if (go_on) continue;
    // Undefined names met before a failing argument are not reported.
    if (err) return handleError(err);
    break;
  }
  // undefok is judged after the whole command line, so it may stand before
  // or after the flags it tolerates.
  if (std::string listed = UntoleratedNames(undefineds); !listed.empty()) {
    return handleError(errorf("flags provided but not defined:" + listed));
  }
  if (internal::Package().onlyCheckArgs) platform::process::Exit(0);
  return {};
}

void Parse() {
  internal::State& state = internal::Package();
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
