#include "orchard/platform/io/io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace orchard::platform::io {
namespace {

std::string ReadAll(int fd) {
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  return out;
}

TEST(FdWriterTest, WritesEverythingInOrderAcrossDescriptors) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  int dup_fd = ::dup(fds[1]);
  FdWriter a(fds[1], "a");
  FdWriter b(dup_fd, "b");
  EXPECT_FALSE(a.Write("one\n"));
  EXPECT_FALSE(b.Write("two\n"));
  EXPECT_FALSE(a.Write("three\n"));
  ::close(fds[1]);
  ::close(dup_fd);
  EXPECT_EQ(ReadAll(fds[0]), "one\ntwo\nthree\n");
  ::close(fds[0]);
}

TEST(FdWriterTest, ReportsClosedDescriptorAndBrokenPipe) {
  IgnoreBrokenPipe();
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  FdWriter broken(fds[1], "/dev/stdout");
  EXPECT_EQ(broken.Write("x\n").Message(), "write /dev/stdout: Broken pipe");
  ::close(fds[1]);
  FdWriter closed(fds[1], "/dev/stdout");
  EXPECT_TRUE(closed.Write("x\n"));
}

// A broken pipe or a closed descriptor is final: the writer is gone and
// tries no more. Failures that may pass (a full device, a full non-blocking
// pipe) leave it able to write, and the next Write tries again.
TEST(FdWriterTest, GoneOnlyWhenNothingCanArriveAgain) {
  IgnoreBrokenPipe();
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  FdWriter broken(fds[1], "b");
  EXPECT_FALSE(broken.Gone());
  ::close(fds[0]);
  EXPECT_EQ(broken.Write("x\n").Message(), "write b: Broken pipe");
  EXPECT_TRUE(broken.Gone());
  // The descriptor now leads to a readable pipe again: still gone, and the
  // new pipe receives nothing from this writer.
  int again[2];
  ASSERT_EQ(::pipe(again), 0);
  ASSERT_GE(::dup2(again[1], fds[1]), 0);
  EXPECT_EQ(broken.Write("y\n").Message(), "write b: Broken pipe");
  ::close(again[1]);
  ::close(fds[1]);
  EXPECT_EQ(ReadAll(again[0]), "");
  ::close(again[0]);

  FdWriter closed(fds[1], "c");
  EXPECT_EQ(closed.Write("x\n").Message(), "write c: Bad file descriptor");
  EXPECT_TRUE(closed.Gone());

  int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  FdWriter device(full, "d");
  EXPECT_EQ(device.Write("x\n").Message(), "write d: No space left on device");
  EXPECT_FALSE(device.Gone());
  ::close(full);

  int nb[2];
  ASSERT_EQ(::pipe(nb), 0);
  for (int fd : nb) ASSERT_EQ(::fcntl(fd, F_SETFL, O_NONBLOCK), 0);
  FdWriter busy(nb[1], "e");
  const std::string chunk(4096, 'z');
  while (!busy.Write(chunk)) {
  }
  EXPECT_FALSE(busy.Gone());  // EAGAIN: the pipe is only full
  std::string drained = ReadAll(nb[0]);  // the read end is non-blocking too
  EXPECT_FALSE(drained.empty());
  EXPECT_FALSE(busy.Write("after\n"));
  EXPECT_EQ(ReadAll(nb[0]), "after\n");
  ::close(nb[0]);
  ::close(nb[1]);
}

TEST(StringWriterTest, Collects) {
  StringWriter w;
  EXPECT_FALSE(w.Write("a"));
  EXPECT_FALSE(w.Write("b"));
  EXPECT_EQ(w.Str(), "ab");
}

}  // namespace
}  // namespace orchard::platform::io
