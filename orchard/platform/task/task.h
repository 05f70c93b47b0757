// Background tasks: work started on a thread of its own and never awaited.
#pragma once

#include <functional>

namespace orchard::platform::task {

// Runs `body` on a background thread of its own and returns without waiting
// for it; nothing ever joins the thread, and it ends with the process
// wherever it is. `body` must not throw. Throws std::system_error when no
// thread can be made; the task then does not run. Safe from any thread.
void Start(std::function<void()> body);

}  // namespace orchard::platform::task
