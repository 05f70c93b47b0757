// Pipes made with their flags in one step where the system has the call
// for it (pipe2), and as near to it as the system allows elsewhere.
#pragma once

namespace orchard::platform::io {

// Flags of OpenPipe, to be or-ed together.
inline constexpr int kPipeCloseOnExec = 1;  // both ends close-on-exec
inline constexpr int kPipeNonBlocking = 2;  // both ends in non-blocking mode

// Makes a pipe, its read end in fds[0] and its write end in fds[1], with
// `flags` (kPipeCloseOnExec, kPipeNonBlocking) set on both ends. Returns
// whether it was made; on failure errno says why and no descriptor is left
// open. Where the system has no pipe2, the flags are set right after
// the pipe is made, so a child another thread starts in between may inherit
// the ends. Safe from any thread.
bool OpenPipe(int (&fds)[2], int flags);

}  // namespace orchard::platform::io
