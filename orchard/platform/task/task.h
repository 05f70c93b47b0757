// Background tasks: work started on a thread of its own and never awaited.
#pragma once

#include <functional>

namespace orchard::platform::task {

// Runs `body` on a background thread of its own and returns without waiting
// for it; nothing ever joins the thread, and it ends with the process
// wherever it is. `body` must not throw. Inside StartTogether's `start_up`
// on the same thread, the task is only noted, and starts when `start_up`
// returns. Throws std::system_error when no thread can be made; the task
// then does not run. Safe from any thread.
void Start(std::function<void()> body);

// Runs `start_up` and then starts, in the order they were noted, the tasks
// that Start noted on this thread meanwhile (also when `start_up` throws;
// its exception then goes on). Making a thread costs its maker several
// system calls, so the caller makes only the first task's thread; that
// thread makes the threads of the others and then runs its own body. A
// program that starts several tasks while it starts up so pays for one
// thread on its critical path. Should a later task get no thread of its own
// (the system refuses one), it runs on the first task's thread, before that
// task's own body. Throws std::system_error when the caller cannot make the
// first thread; none of the tasks then run. Nested calls start their tasks
// with the outermost one's.
void StartTogether(const std::function<void()>& start_up);

}  // namespace orchard::platform::task
