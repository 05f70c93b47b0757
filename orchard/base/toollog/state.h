// The launch logger's state: what a start of the logger shares with its
// background work, handed to it beside its settings. The package
// initialisation makes the program's state (toollog.h); a test makes one of
// its own, whose completion signal starts lowered.
#pragma once

#include "orchard/platform/sync/signal.h"

namespace orchard::base::toollog {

// Whether the logger runs, and the signal that it has finished. Shared
// between the start and its background task, so neither copied nor moved;
// Start keeps it alive until the task has ended.
struct State {
  // A state that reads whether the logger runs from `*flag`, with the
  // completion signal lowered.
  // REQUIRES: `flag` is not null and outlives the state.
  explicit State(const bool* flag) : syslog_on_start(flag) {}

  // Whether the logger runs, read when it starts: the value of a flag
  // syslog_on_start (the program's state points at the process-wide one).
  const bool* syslog_on_start;
  // Raised once the logger has finished, or at once when it does not run;
  // raising it again does nothing. Safe from any thread.
  platform::sync::Signal done;
};

}  // namespace orchard::base::toollog
