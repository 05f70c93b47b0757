// The flag library: flag sets, declaration, usage listings, help requests and
// command-line parsing. Every program's command line goes through it:
// grove::Init calls Parse, which first takes in the flags that packages of
// the platform layer declared with the platform's own flag facility (they
// may not use this library, which sits above them), then sets the declared
// flags from the arguments, answers -help, -helpfull and -helpxml, and ends
// the program with status 2 on a bad argument.
//
// Flags remember the package that declared them (its import path, found from
// the call stack); flags declared by the package "main" are the important
// ones, which short listings and help show. Everything here runs on the main
// thread and is not locked.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "orchard/base/flag/kinds.h"
#include "orchard/base/flag/value.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/io/io.h"

// The import path that a declaration in this file records when no call-stack
// frame names the code that made it. The build gives each library target its
// package's import path (the CMake package's orchard_package(), or
// -DORCHARD_PACKAGE="my/lib"); a file without one belongs to the program
// itself, "main", whose flags are the important ones that -help lists.
#ifndef ORCHARD_PACKAGE
#define ORCHARD_PACKAGE "main"
#endif

namespace orchard::base::flag {

// The package of the code that makes a declaration, as the declaring file's
// build gave it. Declarations take it as a defaulted last argument, so that
// the default is read where the call is written; callers leave it out.
struct DeclaringPackage {
  constexpr explicit DeclaringPackage(const char* path) : import_path(path) {}
  const char* import_path;
};

// A check of a flag's current value, attached by flag::Checked (checked.h).
struct ValueCheck {
  std::function<bool()> holds;  // whether the variable's value passes
  std::string want;             // what a passing value is, as messages show it
};

// A rule across flags, attached by flag::Excludes, Needs, OneOf or AtMostOne
// (relations.h) to the record of the first flag it names.
struct FlagRelation {
  enum class Kind {
    kExcludes,    // the two flags are not set together
    kNeeds,       // when the first is set, so is the second
    kExactlyOne,  // exactly one of the flags is set
    kAtMostOne,   // no two of the flags are set
  };
  Kind kind;
  std::vector<std::string> names;  // the flags it names, in the order given
};

// One declared flag.
struct Flag {
  std::string name;                     // as written on the command line, without dashes
  std::string usage;                    // one-line help text
  std::shared_ptr<flag::Value> value;   // refers to the declaring code's variable
  std::string def_value;                // Value->String() taken once, at declaration
  std::string import_path;              // declaring package; "imported" for platform flags
  bool hidden = false;                  // listings and help skip it; parsing accepts it
  bool important = false;               // true exactly when ImportPath is "main"
  std::vector<ValueCheck> checks;       // judged after parsing (checked.h)
  bool required = false;                // parsing must set it (checked.h)
  std::string env_var;                  // read when parsing leaves it unset (env_var.h)
  std::vector<FlagRelation> relations;  // judged after parsing (relations.h)
};

// What a set does with a parse error.
enum class ErrorHandling : int {
  kOnErrorReturn = 0,  // the error is returned
  kOnErrorExit = 1,    // exit status 2
  kOnErrorPanic = 2,   // panic carrying the error
};

// A predicate over a flag; an empty function means "no filter".
using PrintFilter = std::function<bool(const Flag&)>;

// The flags of one set keyed by name.
using FlagMap = std::map<std::string, std::shared_ptr<Flag>>;

namespace internal {
struct FlagSetAccess;
struct Origin;
struct ParseInput;
// Declares `value` into CommandLine for the template Var below, recording
// the import path of Var's caller: Var makes no frame of its own, so this
// stands where a package-level declaration would.
void DeclareVar(std::shared_ptr<Value> value, const std::string& flag_name,
                const std::string& usage, DeclaringPackage package);
}  // namespace internal

// A set of flags keyed by name. Owns its Flag records. Main thread only.
class FlagSet {
 public:
  // A set with the given name and error handling and nothing else; panics
  // with "errorHandling out of range" for a handling that is not one of the
  // three (one converted from an integer outside 0..2).
  FlagSet(std::string name, ErrorHandling handling);
  FlagSet(const FlagSet&) = delete;
  FlagSet& operator=(const FlagSet&) = delete;

  // The set's name; for CommandLine, the program path.
  const std::string& Name() const { return name_; }
  // What the set does with a parse error, fixed at creation.
  ErrorHandling GetErrorHandling() const { return error_handling_; }
  // Where the set writes its messages: its output, or standard error when
  // none is set.
  platform::io::Writer& Output() const;
  // Sets (or, with nullptr, clears) the set's output. Not owned; it must
  // outlive every use of the set.
  void SetOutput(platform::io::Writer* w) { output_ = w; }
  // The set's own usage hook, run by PrintUsage for sets other than
  // CommandLine; empty (the default usage text) until set.
  const std::function<void()>& UsageHook() const { return usage_hook_; }
  // Replaces the usage hook; an empty function restores the default.
  void SetUsageHook(std::function<void()> hook) { usage_hook_ = std::move(hook); }
  // Whether parsing has started on the set.
  bool Parsed() const { return parsed_; }
  // The arguments left over after parsing.
  const std::vector<std::string>& Args() const { return args_; }

  // Calls fn once for every declared flag, hidden ones included, in
  // ascending byte order of the names; the list is taken before the first
  // call, so flags declared by fn are not visited.
  void VisitAll(const std::function<void(const Flag&)>& fn) const;
  // Calls fn once for every flag that parsing set, in ascending byte order
  // of the names; the list is taken before the first call.
  void Visit(const std::function<void(const Flag&)>& fn) const;
  // The declared flag named `flag_name`, or nullptr. Read-only: a flag's
  // record changes only through the set's operations (Hide), its variable
  // through its value's Set.
  const Flag* Lookup(const std::string& flag_name) const;
  // The flag named `flag_name` if the command line set it, or nullptr.
  const Flag* LookupActual(const std::string& flag_name) const;
  // Hides the declared flag `flag_name` from every listing and help output;
  // parsing still accepts it. Returns false, changing nothing, when the set
  // has no such flag.
  bool Hide(const std::string& flag_name);

  // Declares a flag with the value object `value` (which stores the
  // default): builds the Flag record and enters it. Its import path is that
  // of the code 3 frames up the call stack (the caller of the package-level
  // declaration that called this) when that frame exists, else `package`,
  // the declaring file's package. When neither tells the package, the
  // import path is "???": a line on Output() says so, since help requests
  // will not list the flag. A name may be declared once per set; a refused
  // redefinition writes "NAME flag redefined: ..." to Output() and panics
  // with the same text. A null `value`, or a name that no argument can
  // reach (empty, starting with "-" or holding "="), is refused the same
  // way before anything is entered. A declaration into CommandLine after it
  // was parsed is entered, and a line on Output() says that the command line
  // cannot set it.
  void DeclareFlag(std::shared_ptr<flag::Value> value, const std::string& flag_name,
                   const std::string& usage,
                   DeclaringPackage package = DeclaringPackage(ORCHARD_PACKAGE));

  // Typed declarations into this set, one for each kind, in the manner of
  // the package-level declarations below (same defaults, listings, types and
  // errors; the same checks of a choice's words and a double's default).
  // Each makes a variable holding `value` and returns it; the variable lives
  // as long as the flag's record, that is as long as the set. The flag
  // records the import path of the code that calls the declaration (see
  // DeclareFlag; leave `package` out), as on CommandLine.
  bool* Bool(const std::string& flag_name, bool value, const std::string& usage,
             DeclaringPackage package = DeclaringPackage(ORCHARD_PACKAGE));
  std::int64_t* Int(const std::string& flag_name, std::int64_t value, const std::string& usage,
                    DeclaringPackage package = DeclaringPackage(ORCHARD_PACKAGE));
  std::string* String(const std::string& flag_name, const std::string& value,
                      const std::string& usage,
                      DeclaringPackage package = DeclaringPackage(ORCHARD_PACKAGE));
  std::vector<std::string>* StringList(
      const std::string& flag_name, const std::vector<std::string>& value, const std::string& usage,
      DeclaringPackage package = DeclaringPackage(ORCHARD_PACKAGE));
  double* Double(const std::string& flag_name, double value, const std::string& usage,
                 DeclaringPackage package = DeclaringPackage(ORCHARD_PACKAGE));
  std::uint64_t* Uint64(const std::string& flag_name, std::uint64_t value, const std::string& usage,
                        DeclaringPackage package = DeclaringPackage(ORCHARD_PACKAGE));
  std::chrono::nanoseconds* Duration(const std::string& flag_name, std::chrono::nanoseconds value,
                                     const std::string& usage,
                                     DeclaringPackage package = DeclaringPackage(ORCHARD_PACKAGE));
  std::string* Choice(const std::string& flag_name, const std::string& value,
                      const std::vector<std::string>& choices, const std::string& usage,
                      DeclaringPackage package = DeclaringPackage(ORCHARD_PACKAGE));
  template <typename T>
  T* Var(const std::string& flag_name, T value, const std::string& usage,
         Conversions<T> conversions, DeclaringPackage package = DeclaringPackage(ORCHARD_PACKAGE)) {
    T* variable = nullptr;
    std::shared_ptr<Value> made = NewOwnedValue(&variable, std::move(value), std::move(conversions));
    DeclareVar(std::move(made), flag_name, usage, package);
    return variable;
  }

  // Lists the non-hidden flags, one line each ("  -%s=%q: %s" for text
  // flags, "  -%s=%s: %s" for the others), on Output(); during a help
  // request only those the request's filter accepts. The line of a
  // required flag ends in " (required)", that of a checked flag in
  // " (WANT)" for each check (checked.h).
  void PrintDefaults() const;
  // Lists the non-hidden flags that `filter` accepts; an empty filter means
  // the important flags (those declared by the package "main").
  void PrintDefaultsFiltered(const PrintFilter& filter) const;
  // Writes the set's usage text: for CommandLine the process-wide
  // CommandLineUsage, else the set's usage hook, else DefaultUsage.
  void PrintUsage();

  // Parses `arguments` (without the program path) into the declared flags.
  // A bad argument is written with the usage text to Output(); then the
  // error is returned, or the process exits with status 2, or a panic
  // carries it, as the error handling says. A help request ends the process
  // with status 2 (-help, -helpshort) or returns ErrHelp() after writing
  // its output (-helpfull, -helpxml) under ErrorHandling::kOnErrorReturn.
  platform::errors::Error Parse(std::vector<std::string> arguments);

 private:
  friend struct internal::FlagSetAccess;

  // Declares `value` for the template Var, in Var's place on the call stack.
  void DeclareVar(std::shared_ptr<Value> value, const std::string& flag_name,
                  const std::string& usage, DeclaringPackage package);
  // Enters a flag into the declared flags, honouring the replaceable-flags
  // table for CommandLine; writes the redefinition message and panics when
  // the name is taken.
  void Install(std::shared_ptr<Flag> flag);
  // Listing of one flag on Output().
  void PrintFlag(const Flag& flag) const;
  // Builds an error with text `text`, writes it and a line end to Output(),
  // calls PrintUsage(), returns the error.
  platform::errors::Error Errorf(std::string text);
  // Applies the set's error handling to `err`.
  platform::errors::Error HandleError(platform::errors::Error err);
  // Help requests. Help never returns: every path ends the process with
  // exit status 2. HelpXml writes one line of XML and returns the encoding
  // error, or none.
  [[noreturn]] void Help(bool has_arg, const std::string& arg);
  platform::errors::Error HelpXml();
  // One step of Parse: (go on, error).
  std::pair<bool, platform::errors::Error> ParseOne();
  // The step of Parse that sets the next flag that an acting flag
  // (-fromenv) listed, from the innermost frame: (go on, error).
  std::pair<bool, platform::errors::Error> SetNextListed();
  // The one path by which parsing sets a flag, whichever way the value
  // came (`origin`): an acting flag (-flagfile, -fromenv) has its action
  // done, any other takes the value; then the flag counts as set. Returns
  // the value's refusal as it is, for the caller to word.
  platform::errors::Error SetFlag(const std::shared_ptr<Flag>& flag, const std::string& text,
                                  const internal::Origin& origin);
  // After the arguments: sets each flag that they left unset and that has a
  // variable of its own (env_var.h) from that variable, if it is set;
  // returns the first refusal, already written as Errorf writes it.
  platform::errors::Error SetFromOwnVariables();
  // Whether an argument is left, and taking it.
  bool HasArg() const { return next_arg_ < args_.size(); }
  std::string TakeArg() { return std::move(args_[next_arg_++]); }
  // The declared flag `flag_name` as its shared record, or nullptr.
  std::shared_ptr<Flag> FindFormal(const std::string& flag_name) const;

  std::function<void()> usage_hook_;
  std::string name_;
  bool parsed_ = false;
  FlagMap actual_;  // the flags the command line set
  FlagMap formal_;  // the declared flags
  std::vector<std::string> args_;
  // While parsing, the position in args_ of the next argument; the ones
  // before it are taken and dropped when parsing ends.
  std::size_t next_arg_ = 0;
  ErrorHandling error_handling_ = ErrorHandling::kOnErrorReturn;
  platform::io::Writer* output_ = nullptr;
  std::vector<std::string> undefineds_;
  PrintFilter print_filter_;
  // During a parse, the arguments that flag files put before
  // args_[next_arg_], and what the parse has spent on them.
  std::shared_ptr<internal::ParseInput> input_;
};

// A new set with the given name and error handling; panics with
// "errorHandling out of range" for a handling converted from an integer
// other than 0, 1 and 2.
std::unique_ptr<FlagSet> NewFlagSet(std::string set_name, ErrorHandling handling);

// The flags of a name-to-flag map as a list ordered by name, compared byte by
// byte.
std::vector<std::shared_ptr<Flag>> SortFlags(const FlagMap& flags);

// Whether the flag's value is boolean; false for nullptr.
bool IsBoolean(const Flag* flag);
// The type description of the flag's value, none when the value offers none
// or for nullptr.
std::optional<std::string> TypeDescriptionOf(const Flag* flag);

// Process-wide state. Created on first use (whatever the order of static
// initialisation), never destroyed.
FlagSet& CommandLine();
// The error that parsing returns for a help request: "flag: help requested".
const platform::errors::Error& ErrHelp();

// Package-level declarations into CommandLine. Each allocates a variable
// (never freed), stores the default, declares the flag with the caller's
// import path (see FlagSet::DeclareFlag; leave `package` out) and returns
// the variable, which parsing later sets. Call them from the program's own
// files, at namespace scope or in any function, before grove::Init parses
// the command line.
bool* Bool(const std::string& flag_name, bool value, const std::string& usage,
           DeclaringPackage package = DeclaringPackage(ORCHARD_PACKAGE));
std::int64_t* Int(const std::string& flag_name, std::int64_t value, const std::string& usage,
                  DeclaringPackage package = DeclaringPackage(ORCHARD_PACKAGE));
std::string* String(const std::string& flag_name, const std::string& value,
                    const std::string& usage,
                    DeclaringPackage package = DeclaringPackage(ORCHARD_PACKAGE));
std::vector<std::string>* StringList(
    const std::string& flag_name, const std::vector<std::string>& value, const std::string& usage,
    DeclaringPackage package = DeclaringPackage(ORCHARD_PACKAGE));

// The kinds of kinds.h, declared the same way. -help shows each default as
// it parses back, unquoted: Double as the shortest exact text (0.5, 1e+21,
// inf), Uint64 in decimal, Duration as 1m30s, Choice as its word.
//
// Double panics on a NaN default, which no command line can give back.
double* Double(const std::string& flag_name, double value, const std::string& usage,
               DeclaringPackage package = DeclaringPackage(ORCHARD_PACKAGE));
std::uint64_t* Uint64(const std::string& flag_name, std::uint64_t value, const std::string& usage,
                      DeclaringPackage package = DeclaringPackage(ORCHARD_PACKAGE));
std::chrono::nanoseconds* Duration(const std::string& flag_name, std::chrono::nanoseconds value,
                                   const std::string& usage,
                                   DeclaringPackage package = DeclaringPackage(ORCHARD_PACKAGE));
// A flag that takes one of `choices`. The usage text that the flag records
// (and every listing and -helpxml shows) ends in "(one of A, B, C)". Panics
// when `choices` is empty, holds an empty or a repeated word, or lacks
// `value`.
std::string* Choice(const std::string& flag_name, const std::string& value,
                    const std::vector<std::string>& choices, const std::string& usage,
                    DeclaringPackage package = DeclaringPackage(ORCHARD_PACKAGE));

// A flag of a type of the program's own, in one line: `conversions` says how
// it reads from and prints as text and names it for -helpxml, e.g.
//   Color* color = flag::Var("color", Color::kPlain, "plain, red or green",
//                            kColorFlag);
// It lists like the built-in kinds other than String (the default as
// `format` gives it, unquoted), -helpxml shows conversions.type, and a
// refused text reads `TYPE: parsing "TEXT": REASON`, unless the record's
// further fields ask otherwise. The package is read
// where the call is written, never inside this template, so files of
// different packages that declare flags of one type each record their own.
template <typename T>
T* Var(const std::string& flag_name, T value, const std::string& usage, Conversions<T> conversions,
       DeclaringPackage package = DeclaringPackage(ORCHARD_PACKAGE)) {
  auto variable = std::make_unique<T>(value);
  internal::DeclareVar(NewTypedValue(std::move(value), std::move(conversions), variable.get()),
                       flag_name, usage, package);
  return variable.release();
}

// The default usage text of a set: "Usage of %s:\n" with the set's name on
// its Output(), then PrintDefaults().
void DefaultUsage(FlagSet& set);
// CommandLine's PrintDefaultsFiltered.
void PrintDefaultsFiltered(const PrintFilter& filter);
// The process-wide usage output of CommandLine. The default writes
// "Usage of %s:\n" with the program path to standard error, then the
// important flags of CommandLine on its output.
void CommandLineUsage();
// Replaces the process-wide usage output; an empty function restores the
// default.
void SetCommandLineUsage(std::function<void()> usage);

// Imports the platform's own flags into CommandLine, so that one command
// line sets the flags of the platform packages too, and parses the process
// arguments after the program path into it. Call once (grove.Init does);
// a second call panics with "flag.Parse called multiple times (only
// grove.Init should call flag.Parse)".
void Parse();

}  // namespace orchard::base::flag
