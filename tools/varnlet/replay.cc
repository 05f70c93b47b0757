// The replay scenario: a transcript file read whole, checked, then played.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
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
// else. A control character in a piece (a path may hold a line feed) is
// written as a backslash, an x and its two hexadecimal digits, so the
// refusal stays one line.
[[noreturn]] void Refuse(std::initializer_list<std::string_view> what) {
  std::string line = "REPLAY: ";
  for (const std::string_view piece : what) {
    for (const char c : piece) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7f) {
        constexpr char kHex[] = "0123456789abcdef";
        line += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xf]};
      } else {
        line += c;
      }
    }
  }
  line += '\n';
  WriteIgnoringFailure(platform::io::Stderr(), line);
  platform::process::Exit(kRefusedNumberExitStatus);
}

// Maps the pages of [p, p + size) at once where the system can, rather
// than a fault at a time as they are first written: for a transcript of
// many megabytes the faults cost about as much as the parsing. Best effort;
// the memory works the same without.
void Prefault(const void* p, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t first = (begin + page - 1) / page * page;
  const std::uintptr_t last = (begin + size) / page * page;
  if (last > first) {
    (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
  }
#else
  (void)p;
  (void)size;
#endif
}

// Makes `t` ready for the parser to fill from `text`: room for the writes'
// bytes and for a step a line, its pages mapped.
void MakeRoom(std::string_view text, transcript::Transcript& t) {
  t.bytes = transcript::WriteBytes(text.size());
  Prefault(t.bytes.Data(), t.bytes.Capacity());
  std::size_t lines = 1;
  // memchr, which the C library makes the fastest scan there is.
  for (const char* p = text.data(), *end = text.data() + text.size();
       (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) !=
       nullptr;
       ++p) {
    ++lines;
  }
  t.steps.reserve(lines);
  Prefault(t.steps.data(), t.steps.capacity() * sizeof(transcript::Step));
}

// The text of a transcript file: mapped, for a regular file (the parser
// reads it once, and a copy would cost as much again), or read whole.
class FileText {
 public:
  FileText() = default;
  FileText(const FileText&) = delete;
  FileText& operator=(const FileText&) = delete;
  ~FileText() {
    if (map_ != nullptr) ::munmap(map_, map_size_);
  }

  std::string_view View() const {
    return map_ != nullptr ? std::string_view(static_cast<const char*>(map_), map_size_)
                           : std::string_view(read_);
  }

  // Reads the file at `path`; refuses one that cannot be read or is larger
  // than kMaxFileSize.
  void Load(const std::string& path);

 private:
  void* map_ = nullptr;
  std::size_t map_size_ = 0;
  std::string read_;
};

void FileText::Load(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Refuse({path, ": cannot be read: ", std::strerror(errno)});
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size > transcript::kMaxFileSize) {
      ::close(fd);
      Refuse({path, ": larger than ", std::to_string(transcript::kMaxFileSize), " bytes"});
    }
    if (size > 0) {
      void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      if (map != MAP_FAILED) {
        map_ = map;
        map_size_ = size;
        ::close(fd);
        return;
      }
    }
  }
  // Not a regular file (a pipe, say), or one that cannot be mapped.
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int failure = errno;
      ::close(fd);
      Refuse({path, ": cannot be read: ", std::strerror(failure)});
    }
    read_.append(buf, static_cast<std::size_t>(n));
    if (read_.size() > transcript::kMaxFileSize) {
      ::close(fd);
      Refuse({path, ": larger than ", std::to_string(transcript::kMaxFileSize), " bytes"});
    }
  }
  ::close(fd);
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
  transcript::Transcript t;
  {
    FileText text;
    text.Load(path);
    MakeRoom(text.View(), t);
    if (const std::optional<transcript::ParseError> err = transcript::Parse(text.View(), t)) {
      const std::string line = std::to_string(err->line);
      Refuse({path, err->line > 0 ? ":" : "", err->line > 0 ? line : "", ": ", err->what});
    }
  }
  for (std::int64_t i = 0; i < std::max<std::int64_t>(n, 1); ++i) Play(t);
}

}  // namespace tools::varnlet
