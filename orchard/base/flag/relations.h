// Checks across flags: which flags may not be set together, which need
// another, and groups of which exactly one, or at most one, is set. A flag
// counts as set when an argument, a flag file, -fromenv or its own
// variable (env_var.h) set it, whatever the value. A broken rule about a
// flag set from elsewhere than the command line starts with where its
// value came from ("a.flags:3: " or "VERBOSE: "). After the
// arguments are parsed, every broken rule is reported in the one message
// that reports failed checks and unset required flags (see checked.h), and
// -only_check_args judges them too.
//
//   bool* quiet = flag::Bool("quiet", false, "say nothing");
//   bool* verbose = flag::Bool("verbose", false, "say more");
//   std::string* user = flag::String("user", "", "account to log in as");
//   std::string* password_file = flag::String("password_file", "", "its password");
//   ...
//   flag::Excludes(quiet, verbose);
//   flag::Needs(password_file, user);
//
// Each takes the variables that the flags' declarations returned (any
// kind's), for flags of CommandLine, or of `set` in the forms that name one.
// Make them after the flags are declared and before the set is parsed, as
// main does before grove::Init. Main thread only.
//
// A rule that can never hold, or that names no flag, is refused at once as
// a flag declared twice is: one line on the set's output, then a panic with
// the same text:
//   "SET flag relation names -NAME twice" (a flag related to itself)
//   "SET flag group of fewer than two flags"
//   "SET flag relations contradict: -A needs -B, which it excludes"
//   "SET flag relations contradict: -A needs -B and -C, which exclude each other"
//   "SET flag relations contradict: -B and -C are required, and exclude each other"
//   "SET flag relations contradict: exactly one of -A, -B is required, and each
//    clashes with the required flags" (each member, or a flag it needs,
//    excludes a required flag or one that a required flag needs)
//   "SET flag relation: not the variable of a flag of the set" (panic only)
// where two flags exclude each other through Excludes or a shared OneOf or
// AtMostOne group, and "needs" follows Needs from flag to flag.
#pragma once

#include <initializer_list>

#include "orchard/base/flag/flag.h"

namespace orchard::base::flag {

// The flags of `a` and `b` are not both set. After parsing: "-A excludes -B".
void Excludes(const void* a, const void* b);
void Excludes(FlagSet& set, const void* a, const void* b);

// When the flag of `a` is set, so is the flag of `b`. After parsing:
// "-A needs -B".
void Needs(const void* a, const void* b);
void Needs(FlagSet& set, const void* a, const void* b);

// Exactly one of the flags of `variables` (two or more) is set. After
// parsing: "exactly one of -A, -B, -C is required" when none is, "only one
// of -A, -B, -C may be given (given: -A, -C)" when more are.
void OneOf(std::initializer_list<const void*> variables);
void OneOf(FlagSet& set, std::initializer_list<const void*> variables);

// At most one of the flags of `variables` (two or more) is set. After
// parsing: "only one of -A, -B, -C may be given (given: -A, -C)".
void AtMostOne(std::initializer_list<const void*> variables);
void AtMostOne(FlagSet& set, std::initializer_list<const void*> variables);

}  // namespace orchard::base::flag
