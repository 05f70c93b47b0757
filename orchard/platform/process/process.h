// Process services: the arguments, ids, privilege and host name of the
// process, and ending it.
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

// Whether the process may hold rights that its real user does not have:
// its effective user or group id differs from the real one (a set-user-id
// or set-group-id program, or one that changed its ids), or the system
// started it as such a program (a set-id or capability-raising start, which
// it keeps counting as even after dropping its rights). Optional work with
// shared files belongs to neither. Safe from any thread.
bool Privileged();

// The host name that the operating system reports; empty when it cannot be
// read.
std::string Hostname();

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// that no file or socket the program opens later takes the number of a
// standard stream and receives what was meant for that stream. Call first
// thing, on the main thread, before anything opens a descriptor.
void OpenClosedStandardDescriptors();

// Hands to the kernel what the program wrote through the standard streams
// and has not flushed yet: std::cout, std::clog and their wide forms, then
// every C stdio stream (fflush(NULL)), as exit would. Waits, like exit, for
// another thread that is in the middle of writing to one of them. Safe from
// any thread.
void FlushStandardStreams();

// Ends the process at once with `status`. Flushes the standard streams
// (FlushStandardStreams), and nothing more of the program runs: no
// destructors, no exit handlers, so background threads may go on using
// whatever they use until the end. Every line the program wrote has then
// reached the kernel: the library's own output is never buffered. Safe from
// any thread.
[[noreturn]] void Exit(int status);

}  // namespace orchard::platform::process
