// The replay scenario: a transcript file read whole, checked, then played.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>

#include "orchard/platform/io/io.h"
#include "orchard/platform/process/process.h"
#include "tools/transcript/transcript.h"
#include "tools/varnlet/hazard_lines.h"
#include "tools/varnlet/hazards.h"
#include "tools/varnlet/message.h"

namespace tools::varnlet {

namespace platform = orchard::platform;
namespace {

// Writes "REPLAY: " and the pieces of `what` as one line to standard error
// and ends the process with kRefusedNumberExitStatus, having written nothing
// else.
[[noreturn]] void Refuse(std::initializer_list<std::string_view> what) {
  std::string line = "REPLAY: ";
  for (const std::string_view piece : what) line += piece;
  line += '\n';
  WriteIgnoringFailure(platform::io::Stderr(), line);
  platform::process::Exit(kRefusedNumberExitStatus);
}

// The text of the file at `path`, read whole; refuses a file that cannot be
// read or is larger than kMaxFileSize.
std::string ReadTranscriptFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Refuse({path, ": cannot be read: ", std::strerror(errno)});
  struct stat st {};
  std::size_t expected = 0;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    expected = std::min<std::size_t>(static_cast<std::size_t>(st.st_size),
                                     transcript::kMaxFileSize);
  }
  // Read straight into the text, one byte past the size the file claims
  // (or a page), so that a file read whole takes one allocation and no copy.
  std::string text;
  std::size_t size = 0;
  for (;;) {
    if (size == text.size()) text.resize(std::max<std::size_t>(size == 0 ? expected + 1 : 2 * size, 4096));
    const ssize_t n = ::read(fd, text.data() + size, text.size() - size);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int failure = errno;
      ::close(fd);
      Refuse({path, ": cannot be read: ", std::strerror(failure)});
    }
    size += static_cast<std::size_t>(n);
    if (size > transcript::kMaxFileSize) {
      ::close(fd);
      Refuse({path, ": larger than ", std::to_string(transcript::kMaxFileSize), " bytes"});
    }
  }
  text.resize(size);
  ::close(fd);
  return text;
}

platform::io::Writer& StreamOf(int fd) {
  return fd == 1 ? platform::io::Stdout() : platform::io::Stderr();
}

// Plays the steps once; returns when they end without an exit or a signal.
void Play(transcript::Transcript& t) {
  for (const transcript::Step& step : t.steps) {
    switch (step.kind) {
      case transcript::StepKind::kWrite:
        if (step.size > 0) WriteIgnoringFailure(StreamOf(step.fd), t.Bytes(step));
        break;
      case transcript::StepKind::kSleep:
        std::this_thread::sleep_for(std::chrono::milliseconds(step.number));
        break;
      case transcript::StepKind::kClose:
        CloseStream(step.fd);
        break;
      case transcript::StepKind::kExit:
        platform::process::Exit(static_cast<int>(step.number));
      case transcript::StepKind::kSignal:
        DieBySignal(static_cast<int>(step.number));
        Refuse({"signal ", std::to_string(step.number), " did not end the process"});
      case transcript::StepKind::kMessage: {
        outputmessage::OutputMessage& msg = t.messages[step.offset];
        RenewOutputMessage(msg);
        (void)WriteOutputMessage(StreamOf(step.fd), msg);
        break;
      }
    }
  }
}

}  // namespace

void Replay(std::int64_t n) {
  const char* path = std::getenv(kScriptVariable);
  if (path == nullptr) {
    Refuse({kScriptVariable, " is not set: it names the transcript to play"});
  }
  if (*path == '\0') {
    Refuse({kScriptVariable, " is empty: it names the transcript to play"});
  }
  const std::string text = ReadTranscriptFile(path);
  transcript::Transcript t;
  if (const std::optional<transcript::ParseError> err = transcript::Parse(text, t)) {
    const std::string line = std::to_string(err->line);
    Refuse({path, err->line > 0 ? ":" : "", err->line > 0 ? line : "", ": ", err->what});
  }
  for (std::int64_t i = 0; i < std::max<std::int64_t>(n, 1); ++i) Play(t);
}

}  // namespace tools::varnlet
