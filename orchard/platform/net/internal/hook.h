// The network-dial hook slot itself; not for use outside platform/net but by
// tests, which save and restore the slot.
#pragma once

#include "orchard/platform/hookslot/hookslot.h"
#include "orchard/platform/net/net.h"

namespace orchard::platform::net::internal {

// The slot behind SetDialHook and CurrentDialHook. Tests keep a copy of it
// and assign the copy back to empty the slot again.
hookslot::HookSlot<DialHook>& DialHookSlot();

}  // namespace orchard::platform::net::internal
