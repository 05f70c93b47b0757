// Names the package of the code that called an operation, from the call stack.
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
