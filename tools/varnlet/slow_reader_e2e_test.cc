// Runs the built tool into pipes whose write ends are non-blocking, as a
// parent that made its inherited descriptors O_NONBLOCK hands them over, and
// reads them slower than the tool writes: every line must arrive, whole and
// in order.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "orchard/testkit/child.h"

namespace tools::varnlet {
namespace {

namespace testkit = orchard::testkit;

const std::string kTool = VARNLET_BINARY;

// Reads `fd` to its end in small reads, pausing now and then, so that the
// writer keeps finding the pipe full.
std::string ReadSlowly(int fd) {
  std::string got;
  char buf[4096];
  for (int reads = 1;; ++reads) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
    if (reads % 4 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return got;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start != text.size()) lines.push_back(text.substr(start));  // a torn last line
  return lines;
}

// Checks that `lines` are whole messages whose bodies are `body_prefix` i
// "." for i in `numbers`, in that order.
void ExpectBodies(const std::vector<std::string>& lines, const std::string& body_prefix,
                  const std::vector<std::int64_t>& numbers) {
  ASSERT_EQ(lines.size(), numbers.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    const std::string body =
        "\"body\":\"" + body_prefix + std::to_string(numbers[k]) + ".\",\"timestamp\":\"";
    ASSERT_TRUE(line.starts_with("{\"version\":\"0.0.1\"," + body) && line.ends_with("\"}"))
        << "line " << k << ": " << line;
  }
}

TEST(SlowReaderE2eTest, NonBlockingPipesGetEveryLineWholeAndInOrder) {
  constexpr std::int64_t kCount = 40000;
  int out[2];
  int err[2];
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_EQ(::pipe(err), 0);
  for (int fd : {out[0], out[1], err[0], err[1]}) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  ASSERT_EQ(::fcntl(out[1], F_SETFL, O_NONBLOCK), 0);
  ASSERT_EQ(::fcntl(err[1], F_SETFL, O_NONBLOCK), 0);

  const pid_t pid = testkit::SpawnProgram(
      {kTool, "-nosyslog_on_start", "-a", "LONG_OUTPUT_W_ERRORS", "-b", std::to_string(kCount)},
      out[1], err[1]);
  ::close(out[1]);
  ::close(err[1]);
  ASSERT_GT(pid, 0);

  std::string err_text;
  std::thread err_reader([&] { err_text = ReadSlowly(err[0]); });
  const std::string out_text = ReadSlowly(out[0]);
  err_reader.join();
  ::close(out[0]);
  ::close(err[0]);
  const int status = testkit::WaitForChild(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  std::vector<std::int64_t> all;
  std::vector<std::int64_t> even;
  for (std::int64_t i = 0; i < kCount; ++i) {
    all.push_back(i);
    if (i % 2 == 0) even.push_back(i);
  }
  ExpectBodies(SplitLines(out_text), "An output message: ", all);
  ExpectBodies(SplitLines(err_text), "A status message: ", even);
}

}  // namespace
}  // namespace tools::varnlet
