// A process-wide slot for one hook, filled once: the form of the file
// layer's and the network layer's check hooks.
//
// A slot is filled while the process initialises and asked from then on;
// filling a slot twice is a programmer's error that stops the process with
// the slot's own panic text.
#pragma once

#include <atomic>

#include "orchard/platform/panic/panic.h"

namespace orchard::platform::hookslot {

// Holds one hook of type `Hook` (a plain function pointer) and whether the
// slot has been filled; a null hook fills it too. A namespace-scope slot is
// constant-initialised and never needs destroying, so it is usable at any
// point of the process's life. Every operation is atomic and safe from any
// thread; Set is meant for the process's initialisation, before other
// threads ask the slot.
template <typename Hook>
class HookSlot {
 public:
  // An empty slot. A second Set panics with `set_twice`, which must stay
  // valid for the slot's life (a literal).
  constexpr explicit HookSlot(const char* set_twice) : set_twice_(set_twice) {}

  // A copy holds what `other` holds when copied: its hook, whether it is
  // filled and its panic text. So the whole state of a slot can be kept
  // aside and put back.
  HookSlot(const HookSlot& other)
      : filled_(other.filled_.load()), hook_(other.hook_.load()), set_twice_(other.set_twice_) {}
  HookSlot& operator=(const HookSlot& other) {
    if (this == &other) return *this;
    hook_.store(other.hook_.load());
    filled_.store(other.filled_.load());
    set_twice_ = other.set_twice_;
    return *this;
  }
  ~HookSlot() = default;

  // Fills the slot with `hook`. A slot already filled keeps its hook, and
  // the call panics with the slot's set-twice text.
  void Set(Hook hook) {
    if (filled_.exchange(true)) panic::Raise(set_twice_);
    hook_.store(hook);
  }

  // The hook in the slot, or nullptr when it is empty or filled with null.
  Hook Get() const { return hook_.load(); }

 private:
  std::atomic<bool> filled_{false};
  std::atomic<Hook> hook_{nullptr};
  const char* set_twice_;
};

}  // namespace orchard::platform::hookslot
