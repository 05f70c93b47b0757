// Process-wide state of the package that tests and test harnesses reach: the
// arguments Args returns, and a hook that Exit calls first. Not for use
// outside platform/process but by tests, fuzz targets and the flag
// library's testing component; programs never change either.
#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace orchard::platform::process::internal {

// What Args returns, for replacing it with the command line a test needs.
// Main thread only, before anything else reads Args.
std::vector<std::string>& MutableArgs();

// Called by Exit with the status before it ends the process, for code that
// must see a process end without ending: Exit ends the process only if the
// hook returns, and a hook leaves by throwing, which unwinds the caller of
// Exit.
using ExitHook = void (*)(int status);

// The exit hook; nullptr, no hook, until one is stored. Store on the main
// thread while no other thread may call Exit; Exit reads it from any thread.
std::atomic<ExitHook>& ExitHookSlot();

}  // namespace orchard::platform::process::internal
