// The input hazards: a tool that does not read its standard input, and one
// that answers it line by line while the harness is still writing.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "tools/varnlet/hazards.h"
#include "tools/varnlet/input.h"
#include "tools/varnlet/process_endings.h"
#include "tools/varnlet/refusal.h"
#include "tools/varnlet/scenarios.h"
#include "tools/varnlet/writer.h"

namespace tools::varnlet {

namespace {

// The most bytes one read of standard input takes.
constexpr std::size_t kReadSize = std::size_t{64} * 1024;

// Makes room in `pending` for `more` bytes after what it holds, doubling
// its capacity as it grows, but going straight to room for the longest
// line and one read once doubling would reach the longest line: an input
// that never ends its line is refused as too long with about
// kMaxEchoLine bytes taken, not twice as many.
void MakeRoom(std::string& pending, std::size_t more) {
  const std::size_t need = pending.size() + more;
  if (need <= pending.capacity()) return;
  constexpr std::size_t kMost = static_cast<std::size_t>(kMaxEchoLine) + kReadSize;
  std::size_t room = std::max(need, 2 * pending.capacity());
  if (room >= static_cast<std::size_t>(kMaxEchoLine)) room = std::max(need, kMost);
  pending.reserve(room);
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

// Waits until standard input has something to read (bytes, its end or an
// error), watching standard output too: returns false as soon as it has no
// reader (poll(2) reports an error or a hang-up on it unasked), so that a
// harness that stopped reading does not keep the tool waiting for input it
// will never echo.
bool WaitForInputWhileRead() {
  for (;;) {
    pollfd watch[2] = {{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0},
                       {.fd = STDOUT_FILENO, .events = 0, .revents = 0}};
    if (::poll(watch, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return true;  // the read that follows says what is wrong
    }
    if ((watch[1].revents & (POLLERR | POLLHUP)) != 0) return false;
    if (watch[0].revents != 0) return true;
  }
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
      if (!WaitForInputWhileRead()) return;
      const std::size_t old_size = pending.size();
      MakeRoom(pending, kReadSize);
      pending.resize(old_size + kReadSize);
      const std::size_t got = ReadInputOrEnd(pending.data() + old_size, kReadSize);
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
