#include "orchard/platform/io/io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

namespace orchard::platform::io {
namespace {

std::string ReadAll(int fd) {
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  return out;
}

// Ignores the write signals for one test and gives SIGPIPE and SIGXFSZ their
// dispositions back afterwards.
class WriteSignalsIgnored {
 public:
  WriteSignalsIgnored() {
    ::sigaction(SIGPIPE, nullptr, &pipe_);
    ::sigaction(SIGXFSZ, nullptr, &file_size_);
    IgnoreWriteSignals();
  }
  ~WriteSignalsIgnored() {
    ::sigaction(SIGPIPE, &pipe_, nullptr);
    ::sigaction(SIGXFSZ, &file_size_, nullptr);
  }
  WriteSignalsIgnored(const WriteSignalsIgnored&) = delete;
  WriteSignalsIgnored& operator=(const WriteSignalsIgnored&) = delete;

 private:
  struct sigaction pipe_ {};
  struct sigaction file_size_ {};
};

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
  const WriteSignalsIgnored ignored;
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
// tries no more. A failure that may pass (a full device) leaves it able to
// write, and the next Write tries again.
TEST(FdWriterTest, GoneOnlyWhenNothingCanArriveAgain) {
  const WriteSignalsIgnored ignored;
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
}

// A file at the file-size limit: the write fails with EFBIG (no SIGXFSZ
// kills the writer), the part that fits below the limit is in the file, and
// the writer may try again (the file can be cut shorter). In a child, which
// alone carries the limit and the dispositions.
TEST(FdWriterTest, FileSizeLimitIsAFailedWrite) {
  char path[] = "/tmp/io_test_fsize_XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Exit statuses name the step that went wrong.
    const rlimit limit{.rlim_cur = 10, .rlim_max = 10};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
    IgnoreWriteSignals();
    FdWriter file(fd, "f");
    if (file.Write("12345\n")) ::_exit(11);
    if (file.Write("6789abcd\n").Message() != "write f: File too large") ::_exit(12);
    if (file.Gone()) ::_exit(13);
    if (file.Write("e\n").Message() != "write f: File too large") ::_exit(14);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                              : "exit status " + std::to_string(WEXITSTATUS(status)));
  ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  EXPECT_EQ(ReadAll(fd), "12345\n6789");
  ::close(fd);
  ::unlink(path);
}

// A pipe whose write end is non-blocking and full: the writer does not drop
// or tear a text that does not fit, it waits for the reader and hands over
// the rest. The text is larger than the pipe's free space, so the kernel
// takes only part of it first.
TEST(FdWriterTest, WaitsForTheReaderOfAFullNonBlockingPipe) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
  const std::string chunk(1024, 'z');
  std::size_t filled = 0;
  for (ssize_t n; (n = ::write(fds[1], chunk.data(), chunk.size())) > 0;) {
    filled += static_cast<std::size_t>(n);
  }
  ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
  // Free one page, so that part of the line fits and the rest must wait.
  std::string got(4096, '\0');
  ASSERT_EQ(::read(fds[0], got.data(), got.size()), 4096);

  std::string line;
  for (int i = 0; line.size() < std::size_t{3} * 65536; ++i) line += std::to_string(i) + ",";
  line += "\n";
  FdWriter busy(fds[1], "e");
  errors::Error result;
  std::thread writer([&] {
    result = busy.Write(line);
    ::close(fds[1]);
  });
  got += ReadAll(fds[0]);
  writer.join();
  ::close(fds[0]);

  EXPECT_FALSE(result) << result.Message();
  EXPECT_FALSE(busy.Gone());
  ASSERT_EQ(got.size(), filled + line.size());
  EXPECT_EQ(got.substr(0, filled), std::string(filled, 'z'));
  EXPECT_EQ(got.substr(filled), line);
}

TEST(StringWriterTest, Collects) {
  StringWriter w;
  EXPECT_FALSE(w.Write("a"));
  EXPECT_FALSE(w.Write("b"));
  EXPECT_EQ(w.Str(), "ab");
}

}  // namespace
}  // namespace orchard::platform::io
