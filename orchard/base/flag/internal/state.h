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
  platform::errors::Error errHelp;                        // "flag: help requested"
  std::unique_ptr<std::set<std::string>> imported;        // names of imported platform flags
  std::unique_ptr<FlagSet> commandLine;                   // named after the program path
  std::set<std::pair<std::string, std::string>> replaceableFlags;  // (name, importPath)
  std::function<void()> usage;                            // the replaceable Usage
  std::vector<std::string>* undefOK = nullptr;            // behind the flag undefok
  bool onlyCheckArgs = false;                             // check-only switch
  bool parsed = false;                                    // package-level Parse ran
  bool importDone = false;                                // platform flags imported
};

// The state, initialised on first use in this order: ErrHelp, the imported
// name set, CommandLine, the replaceable-flags table; then the library's own
// flag undefok is declared (from a frame named "orchard/base/flag.init").
// Never destroyed.
State& Package();

// Declares the flag undefok into CommandLine; called once by Package().
void declareUndefok(State& state);

// The program path: the first argument of the process, or kNoProgramPath when
// the process was started without any argument at all. CommandLine is named
// after it and the default Usage prints it.
inline constexpr const char* kNoProgramPath = "<unnamed program>";
std::string ProgramPath();

// Whether `set` is CommandLine. Does not initialise the package: before
// Package() has run no set is CommandLine.
bool IsCommandLine(const FlagSet& set);

}  // namespace orchard::base::flag::internal
