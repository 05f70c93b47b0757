// Standard input as a scenario takes it: read and dropped, or closed.
#pragma once

#include <cstdint>

namespace tools::varnlet {

// Reads and drops up to `count` bytes of standard input, or all of it when
// `count` is negative, waiting until they come or input ends. Reads through
// a small buffer, whatever `count`. A read cut short by a signal is tried
// again; a descriptor that is not blocking is waited on with poll(2), not
// spun on; any other error (no descriptor 0, an I/O error) counts as the
// end of input. Returns the number of bytes read.
std::int64_t DropInput(std::int64_t count);

// Closes standard input for its writer, leaving /dev/null (read-only) in
// its place, so that the next file the process opens does not take
// descriptor 0.
void CloseInput();

}  // namespace tools::varnlet
