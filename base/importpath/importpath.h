// Names the package of the code that called an operation, from the call stack.
#pragma once

#include <string>

namespace orchard::base::importpath {

// The import path of the package whose function runs in frame `skip` of the
// calling thread's stack, 0 being ImportPath itself, 1 its caller, and so on
// (frames as platform/callstack names them). "???" when none can be found.
// Safe from any thread.
std::string ImportPath(int skip);

}  // namespace orchard::base::importpath
