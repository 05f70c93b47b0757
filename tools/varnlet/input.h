// Standard input as a scenario takes it: read and dropped, or closed.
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

// Closes standard input for its writer, leaving /dev/null (read-only) in
// its place, so that the next file the process opens does not take
// descriptor 0.
void CloseInput();

}  // namespace tools::varnlet
