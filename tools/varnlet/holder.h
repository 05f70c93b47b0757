// A process of the tool's own that holds standard output and standard error
// open after the tool has exited, so that their readers see the end of the
// streams only when it ends: the ending of ORPHAN_HOLDS_OUTPUT,
// DETACHED_HOLDS_OUTPUT and a transcript's hold step.
#pragma once

#include <ctime>

namespace tools::varnlet {

// Whether the holder stays in the tool's process group and session, or
// starts a session of its own (so that killing the tool's group or
// hanging up its terminal does not reach it).
enum class HolderSession { kTools, kOwn };

// Starts a process that keeps descriptors 1 and 2 (and no other, not even
// standard input) for `hold` and then exits 0, and returns as soon as the
// process has left the tool's session (for kOwn) and closed the other
// descriptors, so that by the tool's exit a kill of its process group no
// longer reaches a holder of its own session (a moment; at once when no
// descriptor is left for the wait). The process takes back the tool's signal handlers, so a signal ends it as it
// would any process; it sleeps on its own timer, so it ends within `hold`
// whatever happens to the tool, and once the tool has ended it is no child
// of the tool's parent. Makes only async-signal-safe calls after the fork,
// so it may be called while other threads run. Returns false when no
// process could be started (the caller then holds the streams itself).
// Main thread.
bool StartHolder(timespec hold, HolderSession session);

}  // namespace tools::varnlet
