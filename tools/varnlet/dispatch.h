// The scenario dispatch: from the two tool flags to one run of one scenario.
#pragma once

#include <cstdint>
#include <string_view>

#include "tools/varnlet/message_clock.h"

namespace tools::varnlet {

// Runs the scenario named `scenario` with the number `number`, unchanged,
// its messages timed by `clock`, on standard output and standard error.
// Call once, on the main thread, after start-up; the tool's entry returns
// (exit status 0) when this returns.
//
// - An empty name writes "Parameter -a required.\n" to standard error and
//   ends the process with exit status 1.
// - A name of Scenarios() in catalog.h (byte for byte, case-sensitive,
//   whole name) runs that scenario; EXIT_WITH_ERROR and
//   EXIT_WITH_WARNING_AND_ERROR end the process with status 1 and do not
//   return, and so do the hazards of hazards.h that end it.
// - Any other name does nothing.
//
// First makes writes to a pipe whose reader went away, or past the
// file-size limit, fail instead of killing the process
// (io::IgnoreWriteSignals): failed writes never change what the dispatch
// does or the exit status.
void Dispatch(std::string_view scenario, std::int64_t number, MessageClock clock = {});

}  // namespace tools::varnlet
