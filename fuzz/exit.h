// Turning the process's Exit into an exception while a fuzz target runs, so
// that an input that asks to end the process (a help request, say) ends only
// its own run and the target can check the status it asked for.
#pragma once

namespace orchard::fuzz {

// What Exit raises once ThrowOnExit has been called: the status the process
// would have ended with.
struct ExitRequested {
  int status;
};

// Stores the exit hook that throws ExitRequested instead of ending the
// process. Call once from LLVMFuzzerInitialize, before any input runs.
void ThrowOnExit();

}  // namespace orchard::fuzz
