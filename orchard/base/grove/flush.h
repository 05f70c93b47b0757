// The flush list: functions run in reverse order of registration by Flush.
#pragma once

#include <functional>

namespace orchard::base::grove {

// A flush function: takes nothing, returns nothing.
using FlushFunc = std::function<void()>;

// Appends `f` to the flush list. Safe from any thread. Nothing in this
// system adds to the list; programs and tests may.
void AddFlush(FlushFunc f);

// Runs the flush functions present when it starts, from the last added to
// the first, on the calling thread. Two Flush calls never run flush functions
// at the same time; the list may be added to while they run. A flush function
// that panics ends Flush (its lock is released on the way out). Safe from any
// thread.
void Flush();

}  // namespace orchard::base::grove
