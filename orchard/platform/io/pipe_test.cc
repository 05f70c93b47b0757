#include "orchard/platform/io/pipe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace orchard::platform::io {
namespace {

// Each flag lands on both ends, and only the flags asked for; the pipe
// carries bytes from its write end to its read end.
TEST(OpenPipeTest, SetsTheFlagsAskedForOnBothEnds) {
  for (const int flags :
       {0, kPipeCloseOnExec, kPipeNonBlocking, kPipeCloseOnExec | kPipeNonBlocking}) {
    SCOPED_TRACE(flags);
    int fds[2] = {-1, -1};
    ASSERT_TRUE(OpenPipe(fds, flags));
    for (const int fd : fds) {
      EXPECT_EQ((::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0, (flags & kPipeCloseOnExec) != 0);
      EXPECT_EQ((::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0, (flags & kPipeNonBlocking) != 0);
    }
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    char byte = 0;
    EXPECT_EQ(::read(fds[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'x');
    ::close(fds[0]);
    ::close(fds[1]);
  }
}

}  // namespace
}  // namespace orchard::platform::io
