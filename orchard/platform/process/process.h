// Process services: the arguments, ids, host name and ending the process.
#pragma once

#include <string>
#include <vector>

namespace orchard::platform::process {

// The process's arguments, the program path first, as the program was
// started. Available from the very start, static initialisation included.
// Empty only when the system does not tell them. Safe from any thread.
const std::vector<std::string>& Args();

// The process id.
int Pid();

// The real user id.
unsigned Uid();

// The host name that the operating system reports; empty when it cannot be
// read.
std::string Hostname();

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// that no file or socket the program opens later takes the number of a
// standard stream and receives what was meant for that stream. Call first
// thing, on the main thread, before anything opens a descriptor.
void OpenClosedStandardDescriptors();

// Ends the process at once with `status`. Nothing more of the program runs:
// no destructors, no exit handlers. Every line the program wrote has already
// reached the kernel, since nothing here buffers output. Safe from any thread.
[[noreturn]] void Exit(int status);

}  // namespace orchard::platform::process
