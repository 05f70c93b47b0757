// The line that tells a program's author that the command line was never
// parsed: a program that declares flags and forgets grove::Init otherwise
// runs with every default and ignores the flags it was given without a
// word.
#pragma once

#include <string>
#include <vector>

#include "orchard/base/flag/flag.h"

namespace orchard::base::flag::internal {

// The line for a process whose arguments (the program path first) are
// `args` and whose process-wide set is `command_line`: "" when the set was
// parsed or when no argument names one of its flags (as "-NAME", "--NAME"
// or either with "=VALUE"; a "--" ends the flags); else
//   "flag: the command line was never parsed (call grove::Init() at the
//    start of main), so these arguments did nothing: -A, -B\n"
// (one line; each named flag once, in the order of the arguments; values
// are left out, since they may be secrets). Arguments meant for other
// parsers (a test framework's, say) name no flag and stay silent.
std::string NeverParsedLine(const FlagSet& command_line, const std::vector<std::string>& args);

// Arranges, once, that the process's normal end (exit, or main returning)
// writes NeverParsedLine of CommandLine and the process's arguments to
// standard error, when it is not empty. Ends through process::Exit skip it,
// as they skip every exit handler. Main thread only.
void WarnAtExitIfNeverParsed();

}  // namespace orchard::base::flag::internal
