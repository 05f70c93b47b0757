// The task-status hook: where a program reports a short status text about
// its run (the flag library reports the error that ends a run with it).
#pragma once

#include <functional>
#include <string>

namespace orchard::base::taskstatus {

// A replacement for the default hook, which does nothing.
using Hook = std::function<void(const std::string& status)>;

// Hands `status` to the process-wide hook. Main thread only, like SetHook.
void Set(const std::string& status);

// Replaces the process-wide hook; an empty function restores the default,
// which does nothing. Main thread only.
void SetHook(Hook hook);

}  // namespace orchard::base::taskstatus
