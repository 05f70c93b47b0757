#include "orchard/base/flag/internal/state.h"

#include "orchard/platform/callstack/callstack.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/process/process.h"

namespace orchard::base::flag::internal {
namespace {

// Filled on first use by the main thread and never destroyed. A plain
// pointer and not a function-local static: declaring undefok reaches
// PackageState() again (through CommandLine()), and by then the pointer must
// already lead to the state under construction.
State* state = nullptr;

}  // namespace

State& PackageState() {
  if (state != nullptr) return *state;
  state = new State();
  state->err_help = platform::errors::New("flag: help requested");
  state->imported = std::make_unique<std::set<std::string>>();
  state->command_line = NewFlagSet(ProgramPath(), ErrorHandling::kOnErrorExit);
  state->replaceable_flags = {
      {"v", "main"},
      {"version", "main"},
      {"version", "orchard/ledgerworks/jobs/closeout"},
  };
  {
    // The library's own flag is declared from the package's initialisation,
    // so its import path is the library's and it is not important.
    platform::callstack::Frame frame("orchard/base/flag.init");
    DeclareUndefok(*state);
  }
  return *state;
}

std::string ProgramPath() {
  const std::vector<std::string>& args = platform::process::Args();
  return args.empty() ? std::string(kNoProgramPath) : args[0];
}

bool IsCommandLine(const FlagSet& set) {
  return state != nullptr && state->command_line.get() == &set;
}

}  // namespace orchard::base::flag::internal

namespace orchard::base::flag {

FlagSet& CommandLine() { return *internal::PackageState().command_line; }

const platform::errors::Error& ErrHelp() { return internal::PackageState().err_help; }

}  // namespace orchard::base::flag
