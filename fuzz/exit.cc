/*
 * Makes Exit throw its status, so control unwinds to the catch around the target's Parse.
 */
#include "fuzz/exit.h"

#include "orchard/platform/process/internal/state.h"

namespace orchard::fuzz {
namespace {

void ThrowExit(int status) { throw ExitRequested{status}; }

}  // namespace

void ThrowOnExit() { platform::process::internal::ExitHookSlot().store(ThrowExit); }

}  // namespace orchard::fuzz
