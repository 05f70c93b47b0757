// The replay scenario: a transcript file read a line at a time, checked
// whole, then played.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "orchard/platform/errors/errors.h"
#include "orchard/platform/fs/fs.h"
#include "orchard/platform/fs/read.h"
#include "orchard/platform/io/io.h"
#include "orchard/platform/process/process.h"
#include "orchard/platform/strconv/strconv.h"
#include "tools/transcript/transcript.h"
#include "tools/varnlet/hazards.h"
#include "tools/varnlet/holder.h"
#include "tools/varnlet/input.h"
#include "tools/varnlet/process_endings.h"
#include "tools/varnlet/refusal.h"
#include "tools/varnlet/writer.h"

namespace tools::varnlet {

namespace platform = orchard::platform;
namespace {

// The most a transcript's parsed steps may take to be kept from the
// checking pass for the plays: a larger transcript is read again for each
// play, so that memory follows its longest line, not its length.
constexpr std::size_t kKeptStepsBudget = std::size_t{24} << 20;

// Writes "<scenario>: " and the pieces of `what` as one line to standard
// error and ends the process with `status`. The path and the transcript's texts
// come quoted where they need it; a control character left in a piece is
// written as a backslash, an x and its two hexadecimal digits, so the line
// stays one whatever a piece holds.
[[noreturn]] void Fail(std::string_view scenario, int status,
                       std::initializer_list<std::string_view> what) {
  std::string line;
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
  FailRun(scenario, line, status);
}

// A transcript that cannot be played: kUsageExitStatus.
[[noreturn]] void Refuse(std::string_view scenario, std::initializer_list<std::string_view> what) {
  Fail(scenario, kUsageExitStatus, what);
}

// The reason in an error of the file layer: the system's text when a
// system call failed, the whole message otherwise.
std::string Reason(const platform::errors::Error& err) {
  return err.Errno() != 0 ? platform::errors::SystemReason(err.Errno()) : err.Message();
}

platform::io::Writer& StreamOf(const MessageWriter& w, int fd) {
  return fd == 1 ? w.Out() : w.Err();
}

// The two output streams as the play goes: which the transcript closed, and
// which lost their reader.
class Outputs {
 public:
  explicit Outputs(const MessageWriter& w) : w_(w) {}

  void Close(int fd) {
    closed_[fd] = true;
    CloseStream(fd);
  }

  // True once no stream can be written any more and at least one of them
  // because its reader went away: a transcript that closes both streams
  // itself plays on (its pauses and its ending are what its reader waits
  // for), but one whose readers left is played to no one. Costs a poll(2)
  // of a stream only while the other one has lost its reader.
  bool NoOneLeft() {
    bool reader_left = false;
    for (const int fd : {1, 2}) {
      if (closed_[fd]) continue;
      if (!ReaderLeft(fd)) return false;
      reader_left = true;
    }
    return reader_left;
  }

  // Whether writing step `fd` just learnt that no one is left: cheap while
  // that stream still has its reader.
  bool NoOneLeftAfterWriting(int fd) { return StreamOf(w_, fd).Gone() && NoOneLeft(); }

  // Waits until standard input has something to read (bytes, its end or
  // an error), watching the open streams for their readers leaving as
  // SleepUntil does; returns false as soon as NoOneLeft().
  bool WaitForInput() {
    for (;;) {
      if (NoOneLeft()) return false;
      pollfd watch[3] = {{STDIN_FILENO, POLLIN, 0}};
      nfds_t count = 1;
      for (const int fd : {1, 2}) {
        if (!closed_[fd] && !left_[fd]) watch[count++] = pollfd{fd, 0, 0};
      }
      if (::poll(watch, count, -1) < 0) {
        if (errno == EINTR) continue;
        return true;  // the read that follows says what is wrong
      }
      for (nfds_t i = 1; i < count; ++i) {
        if (Hung(watch[i].revents)) left_[watch[i].fd] = true;
      }
      if (watch[0].revents != 0) return !NoOneLeft();
    }
  }

  // Waits until `deadline`, watching the open streams for their readers
  // leaving (poll(2) reports an error or a hang-up on them unasked);
  // returns false as soon as NoOneLeft().
  bool SleepUntil(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
      if (NoOneLeft()) return false;
      const auto left = deadline - std::chrono::steady_clock::now();
      if (left <= left.zero()) return true;
      pollfd watch[2];
      nfds_t count = 0;
      for (const int fd : {1, 2}) {
        if (!closed_[fd] && !left_[fd]) watch[count++] = pollfd{fd, 0, 0};
      }
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      const timespec wait{static_cast<time_t>(ns / 1000000000),
                          static_cast<long>(ns % 1000000000)};
      if (count == 0) {
        if (::nanosleep(&wait, nullptr) == 0) return true;
        continue;  // a signal cut the sleep short
      }
      const int ready = ::ppoll(watch, count, &wait, nullptr);
      // A wait that ran its time is done even when the clock says
      // otherwise: a clock that stands still (under faketime, say) never
      // reaches the deadline.
      if (ready == 0) return true;
      if (ready < 0) continue;
      for (nfds_t i = 0; i < count; ++i) {
        if (Hung(watch[i].revents)) left_[watch[i].fd] = true;
      }
    }
  }

 private:
  static bool Hung(short revents) { return (revents & (POLLERR | POLLHUP | POLLNVAL)) != 0; }

  bool ReaderLeft(int fd) {
    if (!left_[fd]) {
      pollfd p{fd, 0, 0};
      left_[fd] = StreamOf(w_, fd).Gone() || (::poll(&p, 1, 0) == 1 && Hung(p.revents));
    }
    return left_[fd];
  }

  const MessageWriter& w_;
  bool closed_[3] = {false, false, false};
  bool left_[3] = {false, false, false};
};

// Keeps standard output and standard error open `ms` milliseconds more
// after the process ends, in a holder process; without one, waits here
// before the process ends, so that the readers still see the end as late.
void HoldStreams(std::int64_t ms) {
  timespec hold{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000 * 1000000)};
  if (StartHolder(hold, HolderSession::kTools)) return;
  while (::nanosleep(&hold, &hold) != 0 && errno == EINTR) {
  }
}

// Plays the transcript's steps in order, pausing until deadlines counted
// from the start of the run, so that the time the writes take does not add
// up across the pauses.
class Player {
 public:
  // `ending` is the transcript's exit or signal step, if any, and `hold`
  // the hold step after it.
  Player(MessageWriter& w, const std::string& path, std::optional<transcript::Step> ending,
         std::optional<transcript::Step> hold)
      : w_(w),
        path_(path),
        ending_(ending),
        hold_(hold),
        start_(std::chrono::steady_clock::now()),
        outputs_(w) {}

  // Plays the steps of `t`; returns when they end without an exit or a
  // signal. Once no reader is left, ends the run as the transcript ends.
  void Play(transcript::Transcript& t) {
    for (const transcript::Step& step : t.steps) PlayStep(t, step);
  }

  // Ends the run as the transcript ends, once no reader is left: its exit
  // or signal step (without its hold: there is no one to hold the streams
  // for), or status 0.
  [[noreturn]] void End() {
    if (ending_) EndAs(*ending_);
    platform::process::Exit(0);
  }

 private:
  [[noreturn]] void EndAs(const transcript::Step& step) {
    if (step.kind == transcript::StepKind::kExit) {
      platform::process::Exit(static_cast<int>(step.number));
    }
    DieBySignal(static_cast<int>(step.number));
    Refuse(w_.Scenario(), {"signal ", std::to_string(step.number), " did not end the process"});
  }

  void PlayStep(transcript::Transcript& t, const transcript::Step& step) {
    switch (step.kind) {
      case transcript::StepKind::kWrite:
        if (step.size > 0) (void)StreamOf(w_, step.fd).Write(t.Bytes(step));
        if (outputs_.NoOneLeftAfterWriting(step.fd)) End();
        break;
      case transcript::StepKind::kSleep:
        paused_ += std::chrono::milliseconds(step.number);
        if (!outputs_.SleepUntil(start_ + paused_)) End();
        // Under a clock that did not move while the pause ran its time,
        // later pauses count from here.
        if (const auto now = std::chrono::steady_clock::now(); now < start_ + paused_) {
          start_ = now - paused_;
        }
        break;
      case transcript::StepKind::kRead:
        DropInput(step.number);
        break;
      case transcript::StepKind::kClose:
        if (step.fd == 0) {
          CloseStream(STDIN_FILENO);
        } else {
          outputs_.Close(step.fd);
        }
        break;
      case transcript::StepKind::kExit:
      case transcript::StepKind::kSignal:
        // The status comes at once, the streams' end after the hold.
        if (hold_) HoldStreams(hold_->number);
        EndAs(step);
      case transcript::StepKind::kHold:
        break;  // played with the ending it follows
      case transcript::StepKind::kMessage: {
        outputmessage::OutputMessage& msg = t.messages[step.offset];
        try {
          (void)w_.Write(StreamOf(w_, step.fd), msg);
        } catch (const std::bad_alloc&) {
          Fail(w_.Scenario(), kNoMemoryExitStatus, {path_, ": not enough memory for the line."});
        }
        if (outputs_.NoOneLeftAfterWriting(step.fd)) End();
        break;
      }
    }
  }

  // Reads and drops `count` bytes of standard input, or all of it for
  // transcript::kReadAll, through a small buffer, until they came or input
  // ended. Waits for input with poll(2), so that a descriptor that is not
  // blocking is not spun on, and ends the run once no reader is left.
  void DropInput(std::int64_t count) {
    std::int64_t left = count;
    while (count == transcript::kReadAll || left > 0) {
      if (!outputs_.WaitForInput()) End();
      const std::size_t want =
          count == transcript::kReadAll
              ? sizeof input_
              : static_cast<std::size_t>(std::min<std::int64_t>(left, sizeof input_));
      std::size_t got = 0;
      const InputRead read = ReadInput(input_, want, &got);
      if (read == InputRead::kEnded) return;
      left -= static_cast<std::int64_t>(got);
    }
  }

  MessageWriter& w_;
  const std::string& path_;
  std::optional<transcript::Step> ending_;
  std::optional<transcript::Step> hold_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::duration paused_{};
  Outputs outputs_;
  char input_[16384];  // what a read step reads, dropped
};

// The transcript file, read a line at a time from its start as often as
// the plays need.
class Script {
 public:
  Script(std::string_view scenario, std::string path)
      : scenario_(scenario),
        path_(std::move(path)),
        shown_(platform::strconv::QuoteIfNeeded(path_)) {
    if (const platform::errors::Error err =
            platform::fs::OpenFile(path_, O_RDONLY, 0, &file_)) {
      Refuse(scenario_, {shown_, ": cannot be read: ", Reason(err)});
    }
    struct stat st {};
    rereadable_ = ::fstat(file_.Fd(), &st) == 0 && S_ISREG(st.st_mode);
    if (rereadable_) size_ = static_cast<std::size_t>(st.st_size);
  }

  // The size of a regular file when it was opened; 0 for another.
  std::size_t Size() const { return size_; }

  // The path as the messages show it: quoted where it holds a control, an
  // invisible character or a byte that is not UTF-8.
  const std::string& Shown() const { return shown_; }

  // Says how much memory the steps read so far keep, for the refusal when
  // memory runs out: a file that cannot be read again is kept whole.
  void SetKept(std::size_t bytes) { kept_ = bytes; }

  // Whether the file can be read again from its start (a regular file; not
  // a pipe).
  bool Rereadable() const { return rereadable_; }

  // Parses the file from its start, handing each line's steps to `take`
  // (with the transcript that holds them, which it may clear) until the
  // end; refuses the first line that is not a step, or a file that cannot
  // be read. `steps` holds the parsed steps.
  template <typename Take>
  void ForEachLine(transcript::Transcript& steps, Take take) {
    if (::lseek(file_.Fd(), 0, SEEK_SET) < 0 && rereadable_) {
      Refuse(scenario_, {shown_, ": cannot be read: ", platform::errors::SystemReason(errno)});
    }
    platform::fs::LineReader reader(file_, path_, transcript::kMaxLineSize);
    transcript::StepParser parser(steps);
    for (;;) {
      std::string_view line;
      bool at_end = false;
      // The line being read, for a refusal before the reader has counted it.
      std::size_t reading = reader.LineNumber() + 1;
      // Its length, once read; the most a line may be before.
      std::size_t length = transcript::kMaxLineSize;
      try {
        if (const platform::errors::Error err = reader.Next(&line, &at_end)) {
          const std::string number = std::to_string(reader.LineNumber());
          if (reader.TooLong()) {
            Refuse(scenario_, {shown_, ":", number, ": a line longer than ",
                    std::to_string(transcript::kMaxLineSize), " bytes"});
          }
          Refuse(scenario_, {shown_, ": cannot be read: ", Reason(err)});
        }
        if (at_end) break;
        reading = reader.LineNumber();
        length = line.size();
        if (const std::optional<transcript::ParseError> err = parser.Line(line)) {
          // A line that would take too much memory once parsed fails as
          // one there is no memory for.
          Fail(scenario_, err->too_large ? kNoMemoryExitStatus : kUsageExitStatus,
               {shown_, ":", std::to_string(err->line), ": ", err->what});
        }
      } catch (const std::bad_alloc&) {
        // The steps kept are to blame when they hold more than the line.
        if (!rereadable_ && kept_ > std::min(length, kKeptStepsBudget)) {
          Fail(scenario_, kNoMemoryExitStatus,
               {shown_, ":", std::to_string(reading),
                ": not enough memory to keep the steps: a file that cannot be read twice is "
                "kept whole."});
        }
        Fail(scenario_, kNoMemoryExitStatus,
             {shown_, ":", std::to_string(reading), ": not enough memory for the line."});
      }
      take(steps);
    }
    if (const std::optional<transcript::ParseError> err = parser.End()) {
      Refuse(scenario_, {shown_, ": ", err->what});
    }
  }

 private:
  std::string_view scenario_;
  std::string path_;
  std::string shown_;
  platform::fs::File file_;
  bool rereadable_ = false;
  std::size_t size_ = 0;
  std::size_t kept_ = 0;
};

// The memory the texts of message `msg` take beyond its record.
std::size_t TextsOf(const outputmessage::OutputMessage& msg) {
  std::size_t size =
      msg.body.capacity() + msg.resource_body.capacity() * sizeof(outputmessage::FakeResource);
  for (const outputmessage::FakeResource& r : msg.resource_body) {
    size += r.name.capacity() + r.description.capacity();
  }
  if (msg.error) size += msg.error->error.capacity() + msg.error->context.capacity();
  return size;
}

// The memory a parsed transcript's steps take, near enough, their
// messages' texts included: counted as the steps come, each message once.
class Held {
 public:
  // What `t` holds now, `t` holding the steps counted before and more.
  std::size_t Of(const transcript::Transcript& t) {
    for (; counted_ < t.messages.size(); ++counted_) texts_ += TextsOf(t.messages[counted_]);
    return t.bytes.Size() + t.steps.size() * sizeof(transcript::Step) +
           t.messages.size() * sizeof(outputmessage::OutputMessage) + texts_;
  }

 private:
  std::size_t counted_ = 0;
  std::size_t texts_ = 0;
};

// Maps the pages of [p, p + size) at once where the system can, rather
// than a fault at a time as they are first written: for a transcript of
// many megabytes the faults cost about as much as the parsing. Asks for
// huge pages first where the system gives them only on request: with 4 KiB
// pages the stores into megabytes of fresh memory cost the checking pass
// as much again as its parsing. Best effort; the memory works the same
// without.
void Prefault(const void* p, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t first = (begin + page - 1) / page * page;
  const std::uintptr_t last = (begin + size) / page * page;
  if (last > first) {
#ifdef MADV_HUGEPAGE
    (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
    (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
  }
#else
  (void)p;
  (void)size;
#endif
}

// Makes `t` ready to keep the steps of a file of `size` bytes that fits
// the budget: room for its bytes, and for a step every 64 bytes (a step's
// line is rarely shorter; more steps grow the room as they come), with
// their pages mapped at once. Returns false, with `t` holding nothing, when
// there is not the memory for the room: the steps are then better not kept.
bool MakeRoom(std::size_t size, transcript::Transcript& t) {
  if (size == 0 || size > kKeptStepsBudget) return true;
  try {
    t.bytes = transcript::WriteBytes(size);
    Prefault(t.bytes.Data(), t.bytes.Capacity());
    t.steps.reserve(size / 64);
    Prefault(t.steps.data(), t.steps.capacity() * sizeof(transcript::Step));
  } catch (const std::bad_alloc&) {
    t = transcript::Transcript();
    return false;
  }
  return true;
}

}  // namespace

void Replay(MessageWriter& w, std::int64_t n) {
  const char* path = std::getenv(kScriptVariable);
  if (path == nullptr) {
    Refuse(w.Scenario(), {kScriptVariable, " is not set: it names the transcript to play"});
  }
  if (*path == '\0') {
    Refuse(w.Scenario(), {kScriptVariable, " is empty: it names the transcript to play"});
  }
  Script script(w.Scenario(), path);
  // The checking pass: every line is parsed before anything is written.
  // The steps are kept for the plays while they take little memory (and
  // always for a file that cannot be read again); beyond that each play
  // reads the file again and the pass keeps only the ending.
  transcript::Transcript t;
  // Without the memory to keep a small file's steps, each play reads it
  // again, with memory for its longest line.
  bool kept = MakeRoom(script.Size(), t);
  std::optional<transcript::Step> ending;
  std::optional<transcript::Step> hold;
  Held held_steps;
  script.ForEachLine(t, [&](transcript::Transcript& steps) {
    if (steps.steps.empty()) return;
    const transcript::Step& last = steps.steps.back();
    if (last.kind == transcript::StepKind::kExit || last.kind == transcript::StepKind::kSignal) {
      ending = last;
    }
    if (last.kind == transcript::StepKind::kHold) hold = last;
    if (kept) {
      const std::size_t held = held_steps.Of(steps);
      if (script.Rereadable() && held > kKeptStepsBudget) kept = false;
      script.SetKept(held);
    }
    if (!kept) {
      steps = transcript::Transcript();
    }
  });
  Player player(w, script.Shown(), ending, hold);
  const std::int64_t plays = std::max<std::int64_t>(n, 1);
  for (std::int64_t i = 0; i < plays; ++i) {
    if (kept) {
      player.Play(t);
      continue;
    }
    // The file is read again: what it holds now is played, and a line
    // that is no longer a step is refused where it stands.
    transcript::Transcript step;
    script.ForEachLine(step, [&](transcript::Transcript& steps) {
      player.Play(steps);
      steps.Clear();
    });
  }
}

}  // namespace tools::varnlet
