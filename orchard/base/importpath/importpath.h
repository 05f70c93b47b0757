// Names the package of the code that called an operation, from the call stack.
//
// The flag library needs it for every flag it declares: the flag records the
// package whose code declared it, and flags declared by the package "main"
// are the important ones, the only ones that a usage listing and -help show.
// That is why the tool lists -a and -b but not the libraries' own flags
// (-syslog_on_start, -undefok).
#pragma once

#include <string>

namespace orchard::base::importpath {

// The import path of the package whose function runs in frame `skip` of the
// calling thread's stack, 0 being ImportPath itself, 1 its caller, and so on
// (frames as platform/callstack names them). "???" when none can be found:
// the frame does not exist, or its name has no package part.
//
// When the frame's name has no slash, the name is replaced by the first
// mangled name (see base/demangle) among it and frames 3 to 8 (counted from
// ImportPath itself, whatever `skip` is), and a mangled name is decoded.
// Keeps no state; safe from any thread, each seeing its own stack.
std::string ImportPath(int skip);

}  // namespace orchard::base::importpath
