// How the hazard scenarios end the process, close a stream or wait: the
// endings a consumer sees besides the lines themselves.
#pragma once

#include <cstdint>

namespace tools::varnlet {

// Waits n seconds when n > 0; until a signal ends the process when n <= 0.
void WaitSecondsOrForever(std::int64_t n);

// Ends the process by `signal` (one whose default action ends a process),
// with its default action and no core file: restores the default
// disposition, unblocks the signal and raises it. Returns only when the
// signal did not end the process.
void DieBySignal(int signal);

// Closes standard input, standard output or standard error (`fd` 0, 1 or
// 2) for the process at its other end, leaving /dev/null in its place, so
// that the next file the process opens does not take the number: a writer
// of standard input then meets a pipe with no reader, and the readers of
// standard output or standard error see the end of the stream. Reads of it
// find the end at once, and writes to it go nowhere, from then on.
void CloseStream(int fd);

}  // namespace tools::varnlet
