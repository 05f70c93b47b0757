// A one-shot signal: raised once, for good, and observed by any thread; for
// telling whoever must wait for a piece of background work that it has
// finished.
#pragma once

#include <condition_variable>
#include <mutex>

namespace orchard::platform::sync {

// Starts lowered; Raise lifts it for good. Safe from any thread.
class Signal {
 public:
  // Lifts the signal and wakes every waiter. Raising a raised signal does
  // nothing.
  void Raise();
  // Whether the signal has been raised.
  bool Raised() const;
  // Returns once the signal has been raised.
  void Wait() const;

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  bool raised_ = false;
};

}  // namespace orchard::platform::sync
