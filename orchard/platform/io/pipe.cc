/*
 * Maps the portable pipe flags to the system's own, opening the pipe with a single pipe2 call or,
 * elsewhere, with pipe and then fcntl on each end.
 */
#include "orchard/platform/io/pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#if defined(__linux__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__)
#define ORCHARD_HAVE_PIPE2 1
#endif

namespace orchard::platform::io {

#ifdef ORCHARD_HAVE_PIPE2

bool OpenPipe(int (&fds)[2], int flags) {
  const int system_flags = ((flags & kPipeCloseOnExec) != 0 ? O_CLOEXEC : 0) |
                           ((flags & kPipeNonBlocking) != 0 ? O_NONBLOCK : 0);
  return ::pipe2(fds, system_flags) == 0;
}

#else

namespace {

// Sets `flags` on `fd`; false when it cannot.
bool SetFlags(int fd, int flags) {
  if ((flags & kPipeCloseOnExec) != 0 && ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) return false;
  if ((flags & kPipeNonBlocking) != 0) {
    // F_SETFL replaces all the status flags, so the current ones are read first and O_NONBLOCK is
    // added to them.
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status | O_NONBLOCK) != 0) return false;
  }
  return true;
}

}  // namespace

bool OpenPipe(int (&fds)[2], int flags) {
  if (::pipe(fds) != 0) return false;
  if (SetFlags(fds[0], flags) && SetFlags(fds[1], flags)) return true;
  // Either close may overwrite errno, so the fcntl failure is kept here and put back for the
  // caller.
  const int failure = errno;
  ::close(fds[0]);
  ::close(fds[1]);
  errno = failure;
  return false;
}

#endif

}  // namespace orchard::platform::io
