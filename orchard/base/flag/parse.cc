// Command-line parsing: one argument at a time into a set's declared flags,
// the request names, the negated boolean form, undefined flags and the flag
// undefok that tolerates some of them; and the process-wide Parse.
#include <fmt/format.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/internal/acting_value.h"
#include "orchard/base/flag/internal/parse_input.h"
#include "orchard/base/flag/internal/set_value.h"
#include "orchard/base/flag/internal/standard_flag.h"
#include "orchard/base/flag/internal/state.h"
#include "orchard/base/flag/internal/value_access.h"
#include "orchard/base/flag/internal/value_checks.h"
#include "orchard/platform/errors/errorf.h"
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

// The message about the undefined names that undefok does not tolerate,
// or "": "flags provided but not defined: -x -y", each run of names from
// one place (`places[i]` is that of `undefineds[i]`: "PATH:LINE" in a flag
// file, "" on the command line) in a message of its own, "PATH:LINE: "
// before it, joined with "; ". A name is tolerated when it equals an entry
// of the list, or is "no" followed by one. The list is looked up through a
// hash set, so a long list and many undefined names cost time linear in
// their sizes.
std::string UntoleratedNames(const std::vector<std::string>& undefineds,
                             const std::vector<std::string>& places) {
  const std::vector<std::string>* undefok = internal::PackageState().undef_ok;
  std::unordered_set<std::string_view> ok;
  if (undefok != nullptr && !undefineds.empty()) ok.insert(undefok->begin(), undefok->end());
  auto tolerated = [&ok](std::string_view name) {
    return ok.contains(name) || (name.starts_with("no") && ok.contains(name.substr(2)));
  };
  std::string listed;
  const std::string* last_place = nullptr;
  for (std::size_t i = 0; i < undefineds.size(); ++i) {
    const std::string& name = undefineds[i];
    if (tolerated(name)) continue;
    const std::string& place = places[i];
    if (last_place == nullptr || *last_place != place) {
      if (last_place != nullptr) listed += "; ";
      if (!place.empty()) listed += place + ": ";
      listed += "flags provided but not defined:";
      last_place = &place;
    }
    listed += " -";
    listed += platform::strconv::QuoteIfNeeded(name);
  }
  return listed;
}

// How a value `text` that the flag `flag` (given as `shown`) refused with
// `reason` is worded, by every route a value takes: the command line's words.
std::string RefusedValue(const Flag& flag, const std::string& shown, const std::string& text,
                         const std::string& reason) {
  if (IsBoolean(&flag)) {
    return fmt::format("invalid boolean value {} for  -{}: {}", platform::strconv::Quote(text),
                       shown, reason);
  }
  return fmt::format("invalid value {} for flag -{}: {}", platform::strconv::Quote(text), shown,
                     reason);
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
  internal::ParseInput& input = *input_;
  internal::FileFrame* frame = input.Top();
  if (frame != nullptr && frame->next_name < frame->names.size()) return SetNextListed();
  if (frame == nullptr && !HasArg()) return {false, {}};
  const std::string& s = frame != nullptr ? frame->args[frame->next] : args_[next_arg_];
  // An argument of a flag file: its errors name the file and the line, and
  // a value it needs must come from the same file.
  internal::Origin origin;
  if (frame != nullptr) {
    origin.file = frame->file;
    origin.line = frame->lines[frame->next];
  }
  auto fail = [this, &origin](std::string text) -> std::pair<bool, Error> {
    std::string where = origin.Where();
    return {false, Errorf(where.empty() ? std::move(text) : where + ": " + text)};
  };
  auto has_value_arg = [this, frame] {
    return frame != nullptr ? frame->next < frame->args.size() : HasArg();
  };
  auto take = [this, frame] {
    return frame != nullptr ? std::move(frame->args[frame->next++]) : TakeArg();
  };
  if (s.size() < 2 || s[0] != '-') return {false, {}};
  std::size_t minuses = 1;
  if (s[1] == '-') {
    minuses = 2;
    if (s.size() == 2) {  // "--" ends the flags
      (void)take();
      return {false, {}};
    }
  }
  if (s[minuses] == '-' || s[minuses] == '=') return fail("bad flag syntax: -" + platform::strconv::QuoteIfNeeded(s.substr(1)));
  FlagArgument arg = SplitFlagArgument(take().substr(minuses));
  if (frame != nullptr && platform::strconv::HasBlank(arg.name)) {
    // Invisible in a message as it is: "-root = x" would name "-root ".
    return fail(fmt::format("bad flag syntax: a blank in the flag name {}",
                            platform::strconv::Quote(arg.name)));
  }

  // A declared flag wins over every request name and form below.
  std::shared_ptr<Flag> flag = FindFormal(arg.name);
  if (flag == nullptr) {
    if (arg.name == "help") {
      if (!arg.has_value && has_value_arg()) {
        arg.value = take();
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
      input.undefined_places.push_back(origin.Where());
      return {true, {}};
    }
  }
  // The name as messages show it.
  const std::string shown = platform::strconv::QuoteIfNeeded(arg.name);

  if (IsBoolean(flag.get())) {
    // A boolean flag never takes the next argument as its value.
    if (arg.has_value) {
      if (Error err = SetFlag(flag, arg.value, origin)) {
        return fail(RefusedValue(*flag, shown, arg.value, err.Message()));
      }
    } else if (Error err = SetFlag(flag, "true", origin)) {
      return fail(fmt::format("invalid boolean flag {}: {}", shown, err.Message()));
    }
  } else {
    if (!arg.has_value) {
      // A file's arguments end with the file: its last line takes no value
      // from after it.
      if (!has_value_arg()) return fail("flag needs an argument: -" + shown);
      arg.value = take();
    }
    if (Error err = SetFlag(flag, arg.value, origin)) {
      return fail(RefusedValue(*flag, shown, arg.value, err.Message()));
    }
  }
  return {true, {}};
}

Error FlagSet::SetFlag(const std::shared_ptr<Flag>& flag, const std::string& text,
                       const internal::Origin& origin) {
  internal::ActingValue* acting = internal::ValueAccess::Acting(*flag->value);
  internal::ParseInput& input = *input_;
  // Where the value came from, for the messages about checks and rules.
  auto place = [&] {
    std::string where = origin.variable.empty()
                            ? origin.Where()
                            : platform::strconv::QuoteIfNeeded(origin.variable);
    if (where.empty()) {
      input.places.erase(flag->name);
    } else {
      input.places[flag->name] = std::move(where);
    }
  };
  if (acting == nullptr) {
    if (Error err = internal::SetValue(*flag->value, text)) return err;
    actual_[flag->name] = flag;
    place();
    return {};
  }
  internal::Action action;
  if (Error err = acting->Act(text, origin, input.budget, &action)) return err;
  actual_[flag->name] = flag;
  place();
  if (!action.args.empty()) {
    internal::FileFrame& frame = input.frames.emplace_back();
    frame.file = std::move(action.file);
    frame.args = std::move(action.args);
    frame.lines = std::move(action.lines);
  }
  if (!action.names.empty()) {
    internal::FileFrame& frame = input.frames.emplace_back();
    frame.lister = flag;
    frame.list = text;
    frame.origin = origin;
    frame.names = std::move(action.names);
  }
  return {};
}

std::pair<bool, Error> FlagSet::SetNextListed() {
  // By index: setting a flag may push a frame, which moves this one.
  const std::size_t at = input_->frames.size() - 1;
  auto fail = [this, at](const std::string& reason) -> std::pair<bool, Error> {
    const internal::FileFrame& frame = input_->frames[at];
    std::string text = fmt::format("invalid value {} for flag -{}: {}",
                                   platform::strconv::Quote(frame.list), frame.lister->name, reason);
    std::string where = frame.origin.Where();
    return {false, Errorf(where.empty() ? std::move(text) : where + ": " + text)};
  };
  internal::FileFrame& frame = input_->frames[at];
  const std::string& name = frame.names[frame.next_name++];
  internal::Setting setting;
  Error read = internal::ValueAccess::Acting(*frame.lister->value)->Read(name, &setting);
  if (!setting.name.empty()) {
    std::shared_ptr<Flag> target = FindFormal(setting.name);
    if (target == nullptr) return fail(fmt::format("flag -{} is not defined",
                                platform::strconv::QuoteIfNeeded(setting.name)));
    if (!read && setting.text) {
      // A value from the environment keeps the place of the argument that
      // read it: a file it names is included from there.
      internal::Origin from_env{
          .file = frame.origin.file, .line = frame.origin.line, .variable = setting.variable};
      if (Error err = SetFlag(target, *setting.text, from_env)) {
        return fail(platform::strconv::QuoteIfNeeded(setting.variable) + ": " +
                    RefusedValue(*target, setting.name, *setting.text, err.Message()));
      }
    }
  }
  if (read) return fail(read.Message());
  return {true, {}};
}

Error FlagSet::SetFromOwnVariables() {
  // Read only for a flag that has one, and never in a privileged start.
  bool any = false;
  for (const auto& [name, flag] : formal_) any = any || !flag->env_var.empty();
  if (!any || internal::PrivilegedStart()) return {};
  if (input_ == nullptr) input_ = std::make_shared<internal::ParseInput>();
  struct DropInput {
    FlagSet& set;
    ~DropInput() { set.input_.reset(); }
  } drop_input{*this};
  for (const auto& [name, flag] : formal_) {
    if (flag->env_var.empty() || actual_.contains(name)) continue;
    const char* text = std::getenv(flag->env_var.c_str());
    if (text == nullptr) continue;
    internal::Origin origin{.file = nullptr, .line = 0, .variable = flag->env_var};
    if (Error err = SetFlag(flag, text, origin)) {
      return Errorf(flag->env_var + ": " + RefusedValue(*flag, name, text, err.Message()));
    }
  }
  return {};
}

Error FlagSet::Parse(std::vector<std::string> arguments) {
  parsed_ = true;
  args_ = std::move(arguments);
  next_arg_ = 0;
  undefineds_.clear();
  input_ = std::make_shared<internal::ParseInput>();
  // Kept after the arguments are taken, for the places of undefined names.
  const std::shared_ptr<internal::ParseInput> input = input_;
  Error failure;
  {
    // The arguments taken leave the list in one step, which keeps parsing
    // linear in the length of the command line; also when a help request or
    // a panic leaves the loop early, so that what is left is a tail. The
    // arguments of flag files not taken (after a "--" or the first
    // argument that is no flag) come first, innermost file first.
    struct DropTaken {
      FlagSet& set;
      ~DropTaken() {
        std::vector<std::string> rest;
        std::vector<internal::FileFrame>& frames = set.input_->frames;
        for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
          rest.insert(rest.end(),
                      std::make_move_iterator(frame->args.begin() +
                                              static_cast<std::ptrdiff_t>(frame->next)),
                      std::make_move_iterator(frame->args.end()));
        }
        set.args_.erase(set.args_.begin(),
                        set.args_.begin() + static_cast<std::ptrdiff_t>(set.next_arg_));
        if (!rest.empty()) {
          rest.insert(rest.end(), std::make_move_iterator(set.args_.begin()),
                      std::make_move_iterator(set.args_.end()));
          set.args_ = std::move(rest);
        }
        set.next_arg_ = 0;
        set.input_.reset();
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
  if (std::string listed = UntoleratedNames(undefineds_, input->undefined_places);
      !listed.empty()) {
    return HandleError(Errorf(std::move(listed)));
  }
  // The variables' values are set under the same input, which keeps the
  // places of every value for the message below.
  input->frames.clear();
  input_ = input;
  if (Error err = SetFromOwnVariables()) return HandleError(err);
  // Checked values and required flags are judged once every argument is in,
  // all in one message.
  if (std::string refused = internal::RefusedValues(*this, input->places); !refused.empty()) {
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
