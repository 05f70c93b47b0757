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

// The flag library's process-wide state.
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
  // Answers in place of platform::process::Privileged when set (tests only).
  bool (*privileged_start)() = nullptr;
};

// The library's process-wide state, initialised on first use in this order:
// ErrHelp, the imported name set, CommandLine, the replaceable-flags table;
// then the library's own flag undefok is declared (from a frame named
// "orchard/base/flag.init"). Never destroyed.
State& PackageState();

// Declares the flag undefok into CommandLine; called once by PackageState().
void DeclareUndefok(State& state);

// The program path: the first argument of the process, or kNoProgramPath when
// the process was started without any argument at all. CommandLine is named
// after it and the default Usage prints it.
inline constexpr const char* kNoProgramPath = "<unnamed program>";
std::string ProgramPath();

// What the library's own files reach inside a FlagSet, and, below them, the
// steps and fields that its tests and its testing component
// (orchard/base/flag_testing) reach.
struct FlagSetAccess {
  // Enters `flag` as FlagSet::DeclareFlag does, for flags built elsewhere
  // (the imported platform flags).
  static void Install(FlagSet& set, std::shared_ptr<Flag> flag) { set.Install(std::move(flag)); }
  // Runs the set's usage output with `filter` as the listing's filter, then
  // clears the filter, also when the usage output throws.
  static void ListFiltered(FlagSet& set, PrintFilter filter);

  // Copies every field of `from` to `to`.
  static void CopyFields(const FlagSet& from, FlagSet& to) {
    to.usage_hook_ = from.usage_hook_;
    to.name_ = from.name_;
    to.parsed_ = from.parsed_;
    to.actual_ = from.actual_;
    to.formal_ = from.formal_;
    to.args_ = from.args_;
    to.next_arg_ = from.next_arg_;
    to.error_handling_ = from.error_handling_;
    to.output_ = from.output_;
    to.undefineds_ = from.undefineds_;
    to.print_filter_ = from.print_filter_;
  }
  // The private steps of a set, called as the set calls them.
  static platform::errors::Error Errorf(FlagSet& set, std::string text) {
    return set.Errorf(std::move(text));
  }
  static platform::errors::Error HandleError(FlagSet& set, platform::errors::Error err) {
    return set.HandleError(std::move(err));
  }
  static void PrintFlag(const FlagSet& set, const Flag& flag) { set.PrintFlag(flag); }
  [[noreturn]] static void Help(FlagSet& set, bool has_arg, const std::string& arg) {
    set.Help(has_arg, arg);
  }
  static platform::errors::Error HelpXml(FlagSet& set) { return set.HelpXml(); }
  // The fields that no public operation shows or sets. SetErrorHandling
  // stores `handling` without the constructor's check.
  static void SetErrorHandling(FlagSet& set, ErrorHandling handling) {
    set.error_handling_ = handling;
  }
  static void SetPrintFilter(FlagSet& set, PrintFilter filter) {
    set.print_filter_ = std::move(filter);
  }
  static void SetName(FlagSet& set, std::string name) { set.name_ = std::move(name); }
  static const FlagMap& Actual(const FlagSet& set) { return set.actual_; }
  static const FlagMap& Formal(const FlagSet& set) { return set.formal_; }
  static void SetFormal(FlagSet& set, FlagMap formal) { set.formal_ = std::move(formal); }
  static const std::vector<std::string>& Undefineds(const FlagSet& set) { return set.undefineds_; }
};

// Whether `set` is CommandLine. Does not initialise the package: before
// PackageState() has run no set is CommandLine.
bool IsCommandLine(const FlagSet& set);

}  // namespace orchard::base::flag::internal
