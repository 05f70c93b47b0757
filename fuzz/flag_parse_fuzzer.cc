// Fuzz target: a flag set's Parse over arbitrary argument lists, with the
// request names, negated booleans, undefined and tolerated names, help and
// the check-only switch, on a set that returns its errors and writes into a
// buffer.
//
// Input, split at NUL bytes: the first piece is the value of undefok (the
// empty piece: no list at all); the others are the arguments, at most
// kMaxArguments of them. Help requests and the check-only switch end the
// process through platform::process::Exit; an exit hook turns that into an
// exception here, so the run goes on and its status can be checked.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/exit.h"
#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/internal/state.h"
#include "orchard/base/flag/value.h"
#include "orchard/platform/callstack/callstack.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/io/io.h"
#include "orchard/platform/panic/panic.h"
#include "orchard/platform/process/process.h"

namespace orchard::fuzz {
namespace {

namespace flag = base::flag;
using platform::errors::Error;

constexpr std::size_t kMaxArguments = 64;
constexpr const char* kSetName = "fuzz";

// The variables behind the declared flags; they outlive the set.
struct Variables {
  std::string a;
  std::int64_t b = 0;
  bool v = false;
  std::vector<std::string> list;
  std::int64_t n = 0;
  bool q = false;
  std::string s;
  bool h = false;
};

// One frame for the declaring operation, so that the frame above it is the
// declaring package's, as for the package-level declarations.
void Declare(flag::FlagSet& set, std::shared_ptr<flag::Value> value, const char* name) {
  platform::callstack::Frame frame("orchard/fuzz.Declare");
  set.DeclareFlag(std::move(value), name, std::string("usage of ") + name);
}

// Flags of every kind, from the main package (important) and from a library
// package, and one hidden flag.
void DeclareAll(flag::FlagSet& set, Variables& vars) {
  {
    platform::callstack::Frame frame("main.init");
    Declare(set, flag::NewStringValue("x", &vars.a), "a");
    Declare(set, flag::NewIntValue(0, &vars.b), "b");
    Declare(set, flag::NewBoolValue(false, &vars.v), "v");
    Declare(set, flag::NewStringListValue({"p", "q"}, &vars.list), "list");
  }
  {
    platform::callstack::Frame frame("orchard/fuzz.init");
    Declare(set, flag::NewIntValue(7, &vars.n), "n");
    Declare(set, flag::NewBoolValue(true, &vars.q), "q");
    Declare(set, flag::NewStringValue("", &vars.s), "s");
    Declare(set, flag::NewBoolValue(false, &vars.h), "h");
  }
  set.Hide("h");
}

std::string Joined(const std::vector<std::string>& list) {
  std::string text;
  for (std::size_t i = 0; i < list.size(); ++i) text += (i == 0 ? "" : ",") + list[i];
  return text;
}

// Every flag still prints, and prints its variable.
void CheckValues(const flag::FlagSet& set, const Variables& vars, const std::string& shown) {
  auto printed = [&set](const char* name) { return set.Lookup(name)->value->String(); };
  FUZZ_CHECK(printed("a") == vars.a, shown + ": a prints " + Shown(printed("a")));
  FUZZ_CHECK(printed("b") == std::to_string(vars.b), shown + ": b prints " + Shown(printed("b")));
  FUZZ_CHECK(printed("v") == (vars.v ? "true" : "false"), shown + ": v prints wrongly");
  FUZZ_CHECK(printed("list") == Joined(vars.list), shown + ": list prints wrongly");
  FUZZ_CHECK(printed("n") == std::to_string(vars.n), shown + ": n prints wrongly");
  FUZZ_CHECK(printed("q") == (vars.q ? "true" : "false"), shown + ": q prints wrongly");
  FUZZ_CHECK(printed("s") == vars.s, shown + ": s prints wrongly");
  FUZZ_CHECK(printed("h") == (vars.h ? "true" : "false"), shown + ": h prints wrongly");
  set.Visit([&](const flag::Flag& f) {
    FUZZ_CHECK(set.Lookup(f.name) == &f, shown + ": set flag " + Shown(f.name) + " not declared");
  });
}

bool IsSuffix(const std::vector<std::string>& tail, const std::vector<std::string>& all) {
  if (tail.size() > all.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (tail[i] != all[all.size() - tail.size() + i]) return false;
  }
  return true;
}

// The usage text the set writes after an error: its header and every flag
// that is not hidden. `before` is the set's output, restored afterwards.
std::string UsageOf(flag::FlagSet& set, platform::io::Writer* before) {
  platform::io::StringWriter usage;
  set.SetOutput(&usage);
  flag::DefaultUsage(set);
  set.SetOutput(before);
  return usage.Str();
}

// Whether a listing has a line for the hidden flag h (listing lines follow
// the header line).
bool ListsHidden(const std::string& text) { return text.find("\n  -h=") != std::string::npos; }

// The beginnings of the messages parsing writes before it returns an error.
bool IsParseMessage(const std::string& message) {
  static const std::string_view kPrefixes[] = {
      "bad flag syntax: -",        "invalid boolean value \"", "invalid boolean flag ",
      "flag needs an argument: -", "invalid value \"",         "flags provided but not defined: -",
  };
  for (std::string_view prefix : kPrefixes) {
    if (message.starts_with(prefix)) return true;
  }
  return false;
}

std::string ShownInput(const std::string& undefok, const std::vector<std::string>& args) {
  std::string text = "undefok " + Shown(undefok) + ", arguments:";
  for (const std::string& arg : args) text += " " + Shown(arg);
  return text;
}

void CheckParse(const std::string& undefok, const std::vector<std::string>& args) {
  const std::string shown = ShownInput(undefok, args);
  flag::internal::State& state = flag::internal::PackageState();
  // Each input starts with the switch off and its own undefok list.
  state.only_check_args = false;
  state.undef_ok->clear();
  if (!undefok.empty()) (void)flag::CommandLine().Lookup("undefok")->value->Set(undefok);

  Variables vars;
  std::unique_ptr<flag::FlagSet> set =
      flag::NewFlagSet(kSetName, flag::ErrorHandling::kOnErrorReturn);
  platform::io::StringWriter out;
  set->SetOutput(&out);
  DeclareAll(*set, vars);

  Error err;
  int exit_status = -1;
  try {
    err = set->Parse(args);
  } catch (const ExitRequested& exit) {
    exit_status = exit.status;
  } catch (const platform::panic::Panic& p) {
    Fail("Parse panicked", shown + ": " + p.Text());
  } catch (const std::exception& e) {
    Fail("Parse threw", shown + ": " + e.what());
  }

  CheckValues(*set, vars, shown);
  FUZZ_CHECK(IsSuffix(set->Args(), args), shown + ": the arguments left are not a tail");
  const std::string& written = out.Str();
  const std::string usage = UsageOf(*set, &out);
  FUZZ_CHECK(!ListsHidden(usage), "the hidden flag is listed: " + usage);

  if (exit_status == 0) {
    // The check-only switch ends a parse that found nothing wrong.
    FUZZ_CHECK(state.only_check_args && written.empty(),
               shown + ": exit 0 without the switch, or after output " + Shown(written));
    return;
  }
  if (exit_status == 2) {
    // help and helpshort: a listing, or one message, then the end. The
    // engine's own message about a bad pattern may repeat the pattern as it
    // is, line breaks included; the other message quotes it on one line.
    if (written.starts_with("flag: error in regular expression for -help: ")) return;
    if (written.starts_with("flag: no flags match help pattern \"")) {
      FUZZ_CHECK(written.find('\n') == written.size() - 1,
                 shown + ": help wrote " + Shown(written));
      return;
    }
    FUZZ_CHECK(written.starts_with("Usage of fuzz:\n"), shown + ": help wrote " + Shown(written));
    FUZZ_CHECK(!ListsHidden(written), shown + ": help listed the hidden flag");
    return;
  }
  FUZZ_CHECK(exit_status == -1, shown + ": exit status " + std::to_string(exit_status));

  if (!err) {
    FUZZ_CHECK(!state.only_check_args, shown + ": the check-only switch did not end the run");
    FUZZ_CHECK(written.empty(), shown + ": success after output " + Shown(written));
    return;
  }
  if (err == flag::ErrHelp()) {
    // helpfull lists the flags; helpxml writes its one line.
    FUZZ_CHECK(written == usage ||
                   (written.starts_with("<AllFlags>") && written.ends_with("</AllFlags>\n") &&
                    written.find('\n') == written.size() - 1),
               shown + ": help request wrote " + Shown(written));
    return;
  }
  // Any other error: its message first, then the usage listing.
  FUZZ_CHECK(IsParseMessage(err.Message()), shown + ": unexpected error " + Shown(err.Message()));
  FUZZ_CHECK(written == err.Message() + "\n" + usage,
             shown + ": error " + Shown(err.Message()) + " but output " + Shown(written));
}

}  // namespace
}  // namespace orchard::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orchard::fuzz::ThrowOnExit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> pieces =
      orchard::fuzz::SplitAtNul(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string undefok = pieces.front();
  std::vector<std::string> args(pieces.begin() + 1, pieces.end());
  if (args.size() > orchard::fuzz::kMaxArguments) args.resize(orchard::fuzz::kMaxArguments);
  orchard::fuzz::CheckParse(undefok, args);
  return 0;
}
