// A flag's own environment variable, declared by the program: when the
// command line (and any flag file it names) leaves the flag unset, the
// variable's value, if the variable is set, is given to the flag as the
// text of "-NAME=VALUE" would be.
//
//   std::int64_t* port = flag::EnvVar(flag::Int("port", 8080, "port"), "SERVE_PORT");
//
// The value takes the same path as an argument's: the flag counts as set
// (a required flag is satisfied), its checks are judged after parsing with
// the others (checked.h), and a value the flag refuses is a parse error,
// handled as the set handles a bad argument, that names the variable:
//   "SERVE_PORT: invalid value "TEXT" for flag -port: ERROR"
// (a boolean flag's words are the command line's, as
// "QUIET: invalid boolean value "TEXT" for  -quiet: ERROR").
// In a privileged start (set-user-id, set-group-id, raised file
// capabilities) no such variable is read: its value is the invoking
// user's to choose. Main thread only, before the set is parsed.
#pragma once

#include <string>

#include "orchard/base/flag/flag.h"

namespace orchard::base::flag {

namespace internal {
// Gives the flag declared last the variable `name`, after checking that
// the flag views `variable`; see EnvVar.
void AttachEnvVar(const void* variable, const std::string& name);
}  // namespace internal

// Gives the flag just declared, whose variable is `variable`, its own
// environment variable `name` and returns `variable`. Call it around the
// declaration, as above; it combines with Checked and Required in either
// order. A name that is empty or holds "=", or a variable that is not that
// of the flag declared last, panics:
//   "flag::EnvVar: bad variable name "NAME""
//   "flag::Checked or flag::Required: not the variable of the flag declared
//    last"
template <typename T>
T* EnvVar(T* variable, const std::string& name) {
  internal::AttachEnvVar(variable, name);
  return variable;
}

}  // namespace orchard::base::flag
