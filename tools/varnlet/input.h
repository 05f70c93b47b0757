// Standard input as a scenario reads it.
#pragma once

#include <cstddef>

namespace tools::varnlet {

// What one read of standard input gave.
enum class InputRead {
  kBytes,    // some bytes came
  kNotYet,   // none yet: the descriptor is not blocking (wait with poll)
  kEnded,    // the end of input, or an error, which counts as its end
};

// Reads up to `size` bytes of standard input into `buffer` once, retrying
// a read cut short by a signal; `*got` is how many came. No descriptor 0,
// or an I/O error, counts as the end of input.
InputRead ReadInput(char* buffer, std::size_t size, std::size_t* got);

// Reads up to `size` bytes of standard input into `buffer`, waiting for
// them with poll(2) on a descriptor that is not blocking: the number of
// bytes read, or 0 at the end of input (as ReadInput counts it).
std::size_t ReadInputOrEnd(char* buffer, std::size_t size);

// Standard input is closed by CloseStream(STDIN_FILENO) (process_endings.h).

}  // namespace tools::varnlet
