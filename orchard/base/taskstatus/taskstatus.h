// The task-status hook: where a program reports a short status text about
// its run.
//
// The flag library calls it when a bad command line ends the run: the set
// that exits on error (the process-wide one) hands the error's text to Set
// before it exits with status 2, so a program that reports its status to
// whatever supervises it can replace the hook and pass the reason on. The
// default, which the tool keeps, does nothing.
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
