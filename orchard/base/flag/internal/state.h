// Process-wide state of the flag library, shared by its files.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orchard/base/flag/flag.h"

namespace orchard::base::flag::internal {

struct State {
  platform::errors::Error err_help;                 // "flag: help requested"
  std::unique_ptr<std::set<std::string>> imported;  // names of imported platform flags
  std::unique_ptr<FlagSet> command_line;            // named after the program path
  std::set<std::pair<std::string, std::string>> replaceable_flags;  // (name, import path)
  std::function<void()> command_line_usage;      // replaces CommandLineUsage's default
  std::vector<std::string>* undef_ok = nullptr;  // behind the flag undefok
  bool only_check_args = false;                  // check-only switch
  bool parsed = false;                           // package-level Parse ran
  bool import_done = false;                      // platform flags imported
};

// The state, initialised on first use in this order: ErrHelp, the imported
// name set, CommandLine, the replaceable-flags table; then the library's own
// flag undefok is declared (from a frame named "orchard/base/flag.init").
// Never destroyed.
State& Package();

// Declares the flag undefok into CommandLine; called once by Package().
void DeclareUndefok(State& state);

// The program path: the first argument of the process, or kNoProgramPath when
// the process was started without any argument at all. CommandLine is named
// after it and the default Usage prints it.
inline constexpr const char* kNoProgramPath = "<unnamed program>";
std::string ProgramPath();

// What the library's own files reach inside a FlagSet.
struct FlagSetAccess {
  // Enters `flag` as FlagSet::DeclareFlag does, for flags built elsewhere
  // (the imported platform flags).
  static void Install(FlagSet& set, std::shared_ptr<Flag> flag) { set.Install(std::move(flag)); }
  // Runs the set's usage output with `filter` as the listing's filter, then
  // clears the filter, also when the usage output throws.
  static void ListFiltered(FlagSet& set, PrintFilter filter);
};

// Whether `set` is CommandLine. Does not initialise the package: before
// Package() has run no set is CommandLine.
bool IsCommandLine(const FlagSet& set);

}  // namespace orchard::base::flag::internal
