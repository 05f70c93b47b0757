// The flag library: flag sets, declaration, usage listings, help requests and
// command-line parsing.
//
// Flags remember the package that declared them (its import path, found from
// the call stack); flags declared by the package "main" are the important
// ones, which short listings and help show. Everything here runs on the main
// thread and is not locked.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "orchard/base/flag/value.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/io/io.h"

namespace orchard::base::flag {

// One declared flag.
struct Flag {
  std::string Name;                     // as written on the command line, without dashes
  std::string Usage;                    // one-line help text
  std::shared_ptr<flag::Value> Value;   // refers to the declaring code's variable
  std::string DefValue;                 // Value->String() taken once, at declaration
  std::string ImportPath;               // declaring package; "imported" for platform flags
  bool Hidden = false;                  // listings and help skip it; parsing accepts it
  bool Important = false;               // true exactly when ImportPath is "main"
};

// What a set does with a parse error. Values outside 0..2 are refused by
// NewFlagSet.
using ErrorHandling = int;
inline constexpr ErrorHandling OnErrorReturn = 0;  // the error is returned
inline constexpr ErrorHandling OnErrorExit = 1;    // exit status 2
inline constexpr ErrorHandling OnErrorPanic = 2;   // panic carrying the error

// A predicate over a flag; an empty function means "no filter".
using PrintFilter = std::function<bool(const Flag&)>;

// A set of flags keyed by name. Owns its Flag records.
class FlagSet {
 public:
  // The set's own usage hook, consulted for sets other than CommandLine;
  // empty after NewFlagSet.
  std::function<void()> Usage;

  // The set's name; for CommandLine, the program path.
  const std::string& Name() const { return name; }
  // Where the set writes its messages: its output, or standard error when
  // none is set.
  platform::io::Writer& Output() const;
  // Sets (or, with nullptr, clears) the set's output. Not owned.
  void SetOutput(platform::io::Writer* w) { output = w; }
  // Whether parsing has started on the set.
  bool Parsed() const { return parsed; }
  // The arguments left over after parsing.
  const std::vector<std::string>& Args() const { return args; }

  // Calls fn once for every declared flag, hidden ones included, in
  // ascending byte order of the names; the list is taken before the first
  // call.
  void VisitAll(const std::function<void(Flag&)>& fn) const;
  // The declared flag named `name`, or nullptr.
  Flag* Lookup(const std::string& flag_name) const;

  // Builds the Flag record (import path from the caller 3 frames up) and
  // installs it. Panics on a refused redefinition.
  void declareFlag(std::shared_ptr<flag::Value> value, const std::string& flag_name,
                   const std::string& usage);
  // Enters a flag into the declared flags, honouring the replaceable-flags
  // table for CommandLine; writes the redefinition message and panics when
  // the name is taken.
  void install(std::shared_ptr<Flag> flag);

  // Listing of one flag: "  -%s=%q: %s\n" for text flags, "  -%s=%s: %s\n"
  // for all others, on Output().
  void printFlag(const Flag& flag) const;
  // Lists the non-hidden flags that the set's printFilter (if any) accepts.
  void PrintDefaults() const;
  // Lists the non-hidden flags that `filter` accepts; an empty filter means
  // the importance filter.
  void PrintDefaultsFiltered(const PrintFilter& filter) const;
  // Writes the set's usage text (process-wide Usage for CommandLine, else
  // the set's hook, else defaultUsage).
  void usage();
  // Builds an error with text `text`, writes it and a line end to Output(),
  // calls usage(), returns the error.
  platform::errors::Error errorf(std::string text);
  // Applies the set's error handling: returns the error (OnErrorReturn),
  // exits with status 2 after the task-status hook (OnErrorExit), or panics.
  platform::errors::Error handleError(platform::errors::Error err);

  // Help requests. help() never returns: every path ends the process with
  // exit status 2. helpXML writes one line of XML and returns the encoding
  // error, or none.
  [[noreturn]] void help(bool has_arg, const std::string& arg);
  platform::errors::Error helpXML();

  // Parses `arguments` (without the program path) into the declared flags;
  // what happens to an error depends on the error handling.
  platform::errors::Error Parse(std::vector<std::string> arguments);
  // One step of Parse: (go on, error).
  std::pair<bool, platform::errors::Error> parseOne();

  // Fields, in the order of the data model. Public so that the package's
  // operations, spread over several files, and tests can reach them.
  std::string name;
  bool parsed = false;
  std::unique_ptr<std::map<std::string, std::shared_ptr<Flag>>> actual;
  std::unique_ptr<std::map<std::string, std::shared_ptr<Flag>>> formal;
  std::vector<std::string> args;
  ErrorHandling errorHandling = OnErrorReturn;
  platform::io::Writer* output = nullptr;
  std::vector<std::string> undefineds;
  PrintFilter printFilter;

  // Stores the error handling; panics with "errorHandling out of range"
  // unless it is 0, 1 or 2.
  void setErrorHandling(ErrorHandling handling);
};

// A new set with the given name and error handling; panics with
// "errorHandling out of range" for handlings other than 0, 1 and 2.
std::unique_ptr<FlagSet> NewFlagSet(std::string set_name, ErrorHandling handling);

// From a name-to-flag map (nullptr allowed), the flags ordered by name.
std::vector<std::shared_ptr<Flag>> sortFlags(
    const std::map<std::string, std::shared_ptr<Flag>>* flags);

// Whether the flag's value is boolean; false for nullptr.
bool IsBoolean(const Flag* flag);
// The value's type description and whether it offers one; ("", false) for
// nullptr.
std::pair<std::string, bool> hasTypeDescription(const Flag* flag);

// Process-wide state. Created on first use (whatever the order of static
// initialisation), never destroyed.
FlagSet& CommandLine();
// The error that parsing returns for a help request: "flag: help requested".
const platform::errors::Error& ErrHelp();

// Package-level declarations into CommandLine. Each allocates a variable
// (never freed), stores the default, declares the flag with the caller's
// import path and returns the variable, which parsing later sets.
bool* Bool(const std::string& flag_name, bool value, const std::string& usage);
std::int64_t* Int(const std::string& flag_name, std::int64_t value, const std::string& usage);
std::string* String(const std::string& flag_name, const std::string& value,
                    const std::string& usage);
std::vector<std::string>* StringList(const std::string& flag_name,
                                     const std::vector<std::string>& value,
                                     const std::string& usage);

// The default usage text of a set: "Usage of %s:\n" with the set's name on
// its Output(), then PrintDefaults().
void defaultUsage(FlagSet& set);
// CommandLine's PrintDefaultsFiltered.
void PrintDefaultsFiltered(const PrintFilter& filter);
// The process-wide usage output of CommandLine, and its replacement. The
// default writes "Usage of %s:\n" with the program path to standard error,
// then the important flags of CommandLine.
void Usage();
void SetUsage(std::function<void()> usage);

// Imports the platform's own flags into CommandLine and parses the process
// arguments after the program path into it. Call once (grove.Init does);
// a second call panics with "flag.Parse called multiple times (only
// grove.Init should call flag.Parse)".
void Parse();

}  // namespace orchard::base::flag
