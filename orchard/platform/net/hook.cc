#include <atomic>

#include "orchard/platform/net/net.h"
#include "orchard/platform/panic/panic.h"

namespace orchard::platform::net {
namespace {

// Both constant-initialised, so they are ready before any package
// initialises. `filled` is separate from the hook so that even a null hook
// counts as the one filling of the slot.
std::atomic<bool> filled{false};
std::atomic<DialHook> dial_hook{nullptr};

}  // namespace

void SetDialHook(DialHook hook) {
  if (filled.exchange(true)) panic::Raise(kDialHookSetTwice);
  dial_hook.store(hook);
}

DialHook CurrentDialHook() { return dial_hook.load(); }

DialHookSaver::DialHookSaver() : filled_(filled.load()), hook_(dial_hook.load()) {}

DialHookSaver::~DialHookSaver() {
  dial_hook.store(hook_);
  filled.store(filled_);
}

}  // namespace orchard::platform::net
