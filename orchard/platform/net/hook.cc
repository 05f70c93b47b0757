#include "orchard/platform/net/net.h"

#include "orchard/platform/hookslot/hookslot.h"
#include "orchard/platform/net/internal/hook.h"

namespace orchard::platform::net {
namespace {

// Constant-initialised, so ready before any package initialises.
constinit hookslot::HookSlot<DialHook> dial_hook(kDialHookSetTwice);

}  // namespace

void SetDialHook(DialHook hook) { dial_hook.Set(hook); }

DialHook CurrentDialHook() { return dial_hook.Get(); }

namespace internal {

hookslot::HookSlot<DialHook>& DialHookSlot() { return dial_hook; }

}  // namespace internal
}  // namespace orchard::platform::net
