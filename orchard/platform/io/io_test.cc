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

TEST(StringWriterTest, Collects) {
  StringWriter w;
  EXPECT_FALSE(w.Write("a"));
  EXPECT_FALSE(w.Write("b"));
  EXPECT_EQ(w.Str(), "ab");
}

}  // namespace
}  // namespace orchard::platform::io
