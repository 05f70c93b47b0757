// The input hazards: a tool that does not read its standard input, and one
// that answers it line by line while the harness is still writing.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "tools/varnlet/hazards.h"
#include "tools/varnlet/process_endings.h"
#include "tools/varnlet/refusal.h"
#include "tools/varnlet/scenarios.h"
#include "tools/varnlet/writer.h"

namespace tools::varnlet {

namespace {

// The most bytes one read of standard input takes.
constexpr std::size_t kReadSize = std::size_t{64} * 1024;

// Reads what standard input has into `to` (room for `size` bytes): the
// number of bytes read, or 0 at the end of input. A descriptor in
// non-blocking mode is waited for rather than spun on; an interrupted read
// is repeated; any failure (a descriptor that is not open, an I/O error)
// counts as the end of input.
std::size_t ReadInput(char* to, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, to, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return 0;
    pollfd in{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
    if (::poll(&in, 1, -1) < 0 && errno != EINTR) return 0;
  }
}

// Whether standard input reads the regular file that standard output
// writes: echoing it would read back its own lines without end, as `cat f
// >> f` would.
bool InputIsOutput() {
  struct stat in {};
  struct stat out {};
  return ::fstat(STDIN_FILENO, &in) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 &&
         S_ISREG(in.st_mode) && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

// Writes `line` as the body of an output message on standard output;
// returns false once standard output has no reader.
bool Echo(MessageWriter& w, std::string_view line) {
  w.Message().body.assign(line);
  return !(w.Write(w.Out()) && w.Out().Gone());
}

}  // namespace

void StdinClosed(MessageWriter& w, std::int64_t n) {
  CloseStream(STDIN_FILENO);
  WriteLongOutput(w, n);
}

void StdinEcho(MessageWriter& w, std::int64_t n) {
  if (n > 0 && InputIsOutput()) {
    FailRun(w.Scenario(), "standard input is the file of standard output.", kUsageExitStatus);
  }
  std::int64_t echoed = 0;
  std::string pending;  // the bytes read and not yet echoed: part of a line
  std::size_t line_number = 1;
  const auto too_long = [&] {
    FailRun(w.Scenario(),
            "line " + std::to_string(line_number) + " of standard input is longer than " +
                std::to_string(kMaxEchoLine) + " bytes.",
            kFailedRunExitStatus);
  };
  try {
    while (echoed < n) {
      const std::size_t old_size = pending.size();
      pending.resize(old_size + kReadSize);
      const std::size_t got = ReadInput(pending.data() + old_size, kReadSize);
      pending.resize(old_size + got);
      if (got == 0) {
        // A last line without its line feed is a line all the same.
        if (!pending.empty()) (void)Echo(w, pending);
        return;
      }
      std::size_t from = 0;
      for (std::size_t end = pending.find('\n', old_size); end != std::string::npos;
           end = pending.find('\n', from)) {
        if (end - from > static_cast<std::size_t>(kMaxEchoLine)) too_long();
        if (!Echo(w, std::string_view(pending).substr(from, end - from))) return;
        from = end + 1;
        ++line_number;
        if (++echoed == n) return;
      }
      pending.erase(0, from);
      if (pending.size() > static_cast<std::size_t>(kMaxEchoLine)) too_long();
    }
  } catch (const std::bad_alloc&) {
    FailRun(w.Scenario(),
            "not enough memory for line " + std::to_string(line_number) + " of standard input.",
            kNoMemoryExitStatus);
  }
}

}  // namespace tools::varnlet
