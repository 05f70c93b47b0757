// Start-up machinery of the grove package, visible to its tests.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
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

// The flush list as it is, and replacing it whole, for tests that put it
// back. Main thread only, while no Flush runs.
std::vector<FlushFunc> FlushFuncs();
void SetFlushFuncs(std::vector<FlushFunc> funcs);

// Whether Init has started: 0 until a first Init sets it, at its very start,
// to 1 for good. Constant-initialised.
std::atomic<std::uint32_t>& InitStarted();

// Runs the start-up functions registered when it starts, in order.
void CallInitFuncs();

// How long the start-up flusher sleeps before it flushes.
inline constexpr std::chrono::nanoseconds kFlushDelay{3'000'000'000};

// The body of the start-up flusher: sleeps `delay`, then runs Flush once.
void StartupFlusher(std::chrono::nanoseconds delay);

// The first start-up function: starts the start-up flusher on a background
// thread of its own and returns at once. When no thread can be made the
// flusher is skipped, silently.
void StartFlusher();

}  // namespace orchard::base::grove::internal
