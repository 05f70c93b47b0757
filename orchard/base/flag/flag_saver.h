// Saving and restoring the process-wide flag state around a test.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/platform/io/io.h"
#include "orchard/platform/stdflag/stdflag.h"

namespace orchard::base::flag {

// For tests: saves CommandLine (its declared and set flags, arguments, name,
// output, usage hook, error handling and parsed mark), the text of every
// declared flag's current value, the library's package state (the parse and
// check-only marks, the imported platform flags, CommandLineUsage's
// replacement, the replaceable-flags table) and the platform flag
// facility's registry when made, and puts all of it back when destroyed.
// Flags declared in between are taken out of CommandLine but kept reachable
// (their variables are never freed, as in a program). Creates the package
// state if it does not exist yet. Main thread only; not nested across
// threads.
class FlagSaver {
 public:
  FlagSaver();
  ~FlagSaver();
  FlagSaver(const FlagSaver&) = delete;
  FlagSaver& operator=(const FlagSaver&) = delete;

 private:
  // Copies every field of `from` to `to`.
  static void CopySetFields(const FlagSet& from, FlagSet& to);

  FlagSet set_{"", ErrorHandling::kOnErrorReturn};  // CommandLine's fields, saved
  // Each flag of set_.formal_ with its value's current text.
  std::vector<std::pair<std::shared_ptr<Flag>, std::string>> values_;
  // The package state.
  std::vector<std::string> undef_ok_;
  std::unique_ptr<std::set<std::string>> imported_;  // null once imported
  std::set<std::pair<std::string, std::string>> replaceable_flags_;
  std::function<void()> command_line_usage_;
  bool only_check_args_;
  bool parsed_;
  bool import_done_;
  platform::stdflag::RegistrySaver registry_;
};

}  // namespace orchard::base::flag
