// Background tasks: work started on a thread of its own and never awaited,
// for optional work beside the program that may end with the process
// wherever it is.
#pragma once

#include <functional>

namespace orchard::platform::task {

// Runs `body` on a background thread of its own and returns without waiting
// for it; nothing ever joins the thread, and it ends with the process
// wherever it is. `body` must not throw. Returns true when the thread was
// made; false when none can be made (a process or address-space limit, no
// memory for the thread's stack), and then `body` never runs and is
// destroyed before Start returns. Never throws. Safe from any thread.
[[nodiscard]] bool Start(std::function<void()> body) noexcept;

}  // namespace orchard::platform::task
