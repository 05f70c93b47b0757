// Start-up machinery of the grove package, visible to its tests.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "orchard/base/grove/grove.h"

namespace orchard::base::grove::internal {

// One registered start-up function and the name of the function that
// registered it (empty when the stack did not tell).
struct InitFunc {
  StartupFunction f;
  std::string caller;
};

// The registered start-up functions, in registration order. Main thread only.
std::vector<InitFunc>& InitFuncs();

// The flush list as it is, and replacing it whole; for StateSaver. Main
// thread only, while no Flush runs.
std::vector<FlushFunc> FlushFuncs();
void SetFlushFuncs(std::vector<FlushFunc> funcs);

// For tests: saves the start-up functions, the flush list and whether Init
// has run when made, and puts them back when destroyed, so that what a test
// registers does not outlive it. Main thread only, while no Flush runs.
class StateSaver {
 public:
  StateSaver();
  ~StateSaver();
  StateSaver(const StateSaver&) = delete;
  StateSaver& operator=(const StateSaver&) = delete;

 private:
  std::vector<InitFunc> init_funcs_;
  std::vector<FlushFunc> flush_funcs_;
  bool initialized_;
};

// Runs the start-up functions registered when it starts, in order.
void CallInitFuncs();

// How long the start-up flusher sleeps before it flushes.
inline constexpr std::chrono::nanoseconds kFlushDelay{3'000'000'000};

// The body of the start-up flusher: sleeps `delay`, then runs Flush once.
void StartupFlusher(std::chrono::nanoseconds delay);

// The first start-up function: starts the start-up flusher on a background
// thread of its own and returns at once.
void StartFlusher();

}  // namespace orchard::base::grove::internal
