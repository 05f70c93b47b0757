// The process's arguments and exit hook, for tests: faking a command line,
// and restoring both after each test.
#pragma once

#include <string>
#include <vector>

#include "orchard/platform/process/internal/state.h"
#include "orchard/testkit/restore.h"

namespace orchard::testkit {

// Makes `args` what process::Args returns, as if the program had been
// started with them. Main thread only.
void SetArgs(std::vector<std::string> args);

// Restores process::Args.
using ArgsRestore = Restore<&platform::process::internal::MutableArgs>;

// Restores the hook that process::Exit calls before ending the process.
using ExitHookRestore = Restore<&platform::process::internal::ExitHookSlot>;

}  // namespace orchard::testkit
