// Process-wide state of the flag library, shared by its files.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/flag/flag.h"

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

}  // namespace orchard::base::flag::internal
