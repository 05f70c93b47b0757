// Signals by what their default action does: which of them end a process,
// for code that must raise, or accept a request to raise, only a signal
// that ends the process it is raised in.
#pragma once

#include <cstdint>

namespace orchard::platform::process {

// Whether the default action of signal `n` ends the process: the signals
// that POSIX gives the action "terminate" or "terminate with a core", and
// the real-time ones. Not 0, not the signals that are ignored, stop or
// continue by default, not a number that is no signal. Safe from any
// thread.
bool SignalEndsProcess(std::int64_t n);

}  // namespace orchard::platform::process
