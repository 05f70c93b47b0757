// Saving and restoring the process-wide flag state around a test.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/platform/stdflag/stdflag.h"

namespace orchard::base::flag_testing {

// Saves, when made, everything process-wide of the flag library: CommandLine
// (its declared and set flags, arguments, name, output, usage hook, error
// handling and parsed mark), the record of every declared flag (whether it
// is hidden, its checks and required mark), its current value, the
// library's own state (the parse and check-only marks, the imported
// platform flags, CommandLineUsage's replacement) and the platform flag
// facility's declarations, values and parsed mark; puts all of it back when
// destroyed. Flags declared in between are taken out of CommandLine but
// kept reachable (their variables are never freed, as in a program). A
// value of the library's kinds (a list too, which no text brings back
// exactly) is put back exactly as it was; any other value through its Set
// with the text it had, and one left as it was is not set again. Makes the library's
// state if it does not exist yet. Main thread only; savers nest, each
// destroyed before the one made before it.
//
// Make one at the start of a test that declares or parses flags of
// CommandLine, or one per test in a fixture, so that the next test starts
// from the same flags.
class FlagSaver {
 public:
  FlagSaver();
  ~FlagSaver();
  FlagSaver(const FlagSaver&) = delete;
  FlagSaver& operator=(const FlagSaver&) = delete;

 private:
  flag::FlagSet set_{"", flag::ErrorHandling::kOnErrorReturn};  // CommandLine's fields
  // Each flag of set_'s declared flags with a copy of its record, its
  // value's current text and what its Get read.
  struct SavedValue {
    std::shared_ptr<flag::Flag> flag;
    flag::Flag record;
    std::string text;
    flag::DynamicValue typed;
  };
  std::vector<SavedValue> values_;
  // The library's own state.
  std::vector<std::string> undef_ok_;
  std::unique_ptr<std::set<std::string>> imported_;  // null once imported
  std::set<std::pair<std::string, std::string>> replaceable_flags_;
  std::function<void()> command_line_usage_;
  bool only_check_args_;
  bool parsed_;
  bool import_done_;
  // The platform flag facility: its declarations, each with its value's
  // current text, and its parsed mark.
  std::vector<std::pair<platform::stdflag::Flag, std::string>> platform_flags_;
  bool platform_parsed_;
};

}  // namespace orchard::base::flag_testing
