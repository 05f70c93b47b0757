// Flag values from the environment, for a program that asks for them:
// -fromenv=a,b sets each named flag from the environment variable FLAGS_a,
// FLAGS_b; -tryfromenv=a,b does the same but skips a variable that is not
// set.
//
// A program opts in with one line in main, before grove::Init, as for flag
// files (flag_file.h), so that no other program's flags or listings change:
//   flag::EnableFromEnv();  // CommandLine; or EnableFromEnv(*set)
//
// The names are split at ","; blanks around a name are taken off and empty
// pieces are skipped. Each variable's value is given to the flag as the
// text of "-NAME=VALUE" would be, through the same setting path, at the
// place where -fromenv stands: later arguments override it, and the flag
// counts as set (a required flag is satisfied; see checked.h). The names
// are set one after the other in the list's order, each variable read when
// its name is reached, so one value at a time is held however often a name
// repeats. A variable that names a flag file for -flagfile is read under
// the parse's one budget and loop check (flag_file.h), its path taken from
// the current folder, and the file's arguments are parsed before the next
// name is set. The first problem ends the flag's work (the values before it are
// set) and is the flag's own error, handled as the set handles a bad
// argument ("invalid value "a,b" for flag -fromenv: REASON"):
//   "flag -NAME is not defined"   a name that the set does not declare
//   "FLAGS_NAME is not set"       -fromenv only
//   "-NAME cannot be set from the environment"  fromenv and tryfromenv
//   "FLAGS_NAME: invalid value "TEXT" for flag -NAME: ERROR"
//     (for a boolean flag the command line's words after "FLAGS_NAME: ")
// The environment is read when the flag is parsed, with getenv; never in a
// privileged start (set-user-id, set-group-id, raised file capabilities),
// where the flag is refused: "the environment is not read in a privileged
// start (set-user-id, set-group-id or file capabilities)".
#pragma once

#include "orchard/base/flag/flag.h"

namespace orchard::base::flag {

// Declares the flags -fromenv and -tryfromenv into `set`, as the flag
// library's own flags (so -help does not list them; -helpfull does). Call
// once per set, before it is parsed; a second call is refused as a flag
// declared twice.
void EnableFromEnv(FlagSet& set = CommandLine());

}  // namespace orchard::base::flag
