// The flush list: functions run in reverse order of registration by Flush.
//
// Every program started with Init gets a start-up flusher, a background
// thread that runs Flush once, three seconds after the start-up functions
// began: the first start-up function that the start-up package registers
// starts it. The list is where a program or a library puts work for that
// moment; nothing in the tool adds to it, so there the flusher finds the
// list empty, or the process ends before it wakes.
#pragma once

#include <functional>

namespace orchard::base::grove {

// What AddFlush takes; Flush calls it on the thread that flushes.
using FlushFunc = std::function<void()>;

// Appends `f` to the flush list. Safe from any thread.
void AddFlush(FlushFunc f);

// Runs the flush functions present when it starts, from the last added to
// the first, on the calling thread. Two Flush calls never run flush functions
// at the same time; the list may be added to while they run. A flush function
// that panics ends Flush (its lock is released on the way out). Safe from any
// thread.
void Flush();

}  // namespace orchard::base::grove
