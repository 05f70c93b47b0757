/*
 * Raise sets the flag under the mutex that Wait's predicate reads, so a raise made before the wait
 * is not missed.
 */
#include "orchard/platform/sync/signal.h"

namespace orchard::platform::sync {

void Signal::Raise() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    raised_ = true;
  }
  cv_.notify_all();
}

bool Signal::Raised() const {
  std::lock_guard<std::mutex> lock(mu_);
  return raised_;
}

void Signal::Wait() const {
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [this] { return raised_; });
}

}  // namespace orchard::platform::sync
