#include "tools/varnlet_record/record.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "orchard/platform/errors/errors.h"
#include "orchard/platform/fs/replace.h"
#include "orchard/platform/io/io.h"
#include "orchard/platform/io/pipe.h"
#include "orchard/platform/strconv/strconv.h"
#include "tools/varnlet_record/steps.h"

namespace tools::varnlet_record {
namespace {

namespace platform = orchard::platform;
constexpr char kUsage[] = "usage: varnlet-record -o FILE -- COMMAND [ARG...]";

// The command's pid once started, a signal that came before, and the last
// forwarded signal that came at all.
volatile sig_atomic_t child_pid = 0;
volatile sig_atomic_t pending_signal = 0;
volatile sig_atomic_t received_signal = 0;

// A pipe the signal handlers write a byte to (its read end first), so that
// a wait (for the command's output, or for a slow reader of the
// pass-through) wakes up when a forwarded signal comes or the command ends,
// whenever it comes; -1 until made, and when it cannot be (then a signal
// still interrupts the wait, unless it comes just before).
volatile sig_atomic_t wake[2] = {-1, -1};

// Writes the byte that ends a wait.
void Wake() {
  if (wake[1] >= 0) {
    const int saved = errno;
    (void)!::write(wake[1], "", 1);
    errno = saved;
  }
}

// Reads the bytes that ended a wait, so that the next wait waits.
void Woken() {
  char bytes[64];
  while (wake[0] >= 0 && ::read(wake[0], bytes, sizeof bytes) > 0) {
  }
}

// Passes a signal sent to this process on to the command. A signal the
// terminal sends (si_code > 0) reaches the command's process group already.
void Forward(int signal, siginfo_t* info, void* /*context*/) {
  received_signal = signal;
  Wake();
  if (info != nullptr && info->si_code > 0) return;
  const pid_t pid = child_pid;
  if (pid > 0) {
    ::kill(pid, signal);
  } else {
    pending_signal = signal;
  }
}

// The signals passed on to the command, and then those whose disposition
// this process changes for itself (write failures become errors; SIGCHLD
// caught, see WatchChildEndings).
constexpr int kForwarded[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kChanged[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGXFSZ, SIGCHLD};

// Which of kChanged this process's parent left ignored: the command starts
// with them ignored too, as it would have without the recorder, and the
// recorder does not pass them on.
bool ignored_at_start[std::size(kChanged)] = {};

void NoteIgnoredSignals() {
  for (std::size_t i = 0; i < std::size(kChanged); ++i) {
    struct sigaction action {};
    ignored_at_start[i] = ::sigaction(kChanged[i], nullptr, &action) == 0 &&
                          (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
  }
}

bool IgnoredAtStart(int signal) {
  for (std::size_t i = 0; i < std::size(kChanged); ++i) {
    if (kChanged[i] == signal) return ignored_at_start[i];
  }
  return false;
}

// SIGCHLD: a child ended (the command, or an orphan a recorder running as
// PID 1 adopted), and the wait for the command's output looks at once.
void ChildEnded(int /*signal*/) { Wake(); }

// Catches SIGCHLD for this process, whatever its parent left (ignored, it
// would have the system reap the command before waitpid could tell how it
// ended). Not for a command stopped or continued; calls it interrupts go on.
void WatchChildEndings() {
  struct sigaction action {};
  action.sa_handler = ChildEnded;
  action.sa_flags = SA_NOCLDSTOP | SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGCHLD, &action, nullptr);
}

void InstallForwarding() {
  struct sigaction action {};
  action.sa_sigaction = Forward;
  action.sa_flags = SA_SIGINFO;  // no SA_RESTART: poll and read see EINTR and go on
  sigemptyset(&action.sa_mask);
  for (const int signal : kForwarded) {
    if (!IgnoredAtStart(signal)) ::sigaction(signal, &action, nullptr);
  }
}

// How often the wait for the streams' end looks whether the command has
// ended when there is no wake pipe (SIGCHLD may come just before the wait).
constexpr int kStopPollMs = 20;

// The most reads of what is left in the streams when a signal ends the
// wait: what the command wrote before it ended, not what a descendant goes
// on writing.
constexpr int kMaxDrainReads = 64;

std::string ErrnoText(int failure) { return platform::errors::SystemReason(failure); }

// The permission bits of a new transcript, less the umask: those of any
// file a program creates.
constexpr unsigned kNewFileMode = 0666;

// `name` (a path, a command, an argument) as a message shows it.
std::string Shown(const std::string& name) { return platform::strconv::QuoteIfNeeded(name); }

// Why `failure`, an error of the file layer about `path`, happened: its text
// without the "OP PATH: " in front.
std::string ReasonOf(const platform::errors::Error& failure, const std::string& path) {
  const std::string& text = failure.Message();
  const std::size_t space = text.find(' ');
  if (space != std::string::npos && text.compare(space + 1, path.size(), path) == 0 &&
      text.compare(space + 1 + path.size(), 2, ": ") == 0) {
    return text.substr(space + 3 + path.size());
  }
  return text;
}

// In the forked child: the pipes as standard output and standard error,
// the signal dispositions this process started with, then the command. On
// failure writes errno to `report` and ends.
[[noreturn]] void ExecCommand(const std::vector<std::string>& command, int out, int err,
                              int report) {
  for (std::size_t i = 0; i < std::size(kChanged); ++i) {
    struct sigaction action {};
    action.sa_handler = ignored_at_start[i] ? SIG_IGN : SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(kChanged[i], &action, nullptr);
  }
  if (::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) {
    const int failure = errno;
    (void)!::write(report, &failure, sizeof failure);
    ::_exit(127);
  }
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  const int failure = errno;
  (void)!::write(report, &failure, sizeof failure);
  ::_exit(127);
}

// Starts the command; returns its pid, or -1 with `error` set.
pid_t Start(const Options& options, int (&out)[2], int (&err)[2], std::string* error) {
  int report[2];
  if (!platform::io::OpenPipe(out, platform::io::kPipeCloseOnExec) ||
      !platform::io::OpenPipe(err, platform::io::kPipeCloseOnExec) ||
      !platform::io::OpenPipe(report, platform::io::kPipeCloseOnExec)) {
    *error = "cannot make pipes: " + ErrnoText(errno);
    return -1;
  }
  const pid_t pid = ::fork();
  if (pid == 0) ExecCommand(options.command, out[1], err[1], report[1]);
  const int fork_failure = errno;
  ::close(report[1]);
  ::close(out[1]);
  ::close(err[1]);
  if (pid < 0) {
    ::close(report[0]);
    *error = "cannot start " + Shown(options.command[0]) + ": " + ErrnoText(fork_failure);
    return -1;
  }
  int failure = 0;
  ssize_t got = 0;
  do {
    got = ::read(report[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    *error = "cannot run " + Shown(options.command[0]) + ": " + ErrnoText(failure);
    return -1;
  }
  return pid;
}

// Passes what the command writes on through to one of this process's own
// streams. Waits for a slow reader until a forwarded signal has come; from
// then on writes only what the descriptor takes at once and drops the rest,
// so that a reader that stopped reading cannot keep the recording from
// ending. A reader that went away (or any other failure) ends the passing
// through; the transcript still gets everything.
class PassThrough {
 public:
  explicit PassThrough(int fd) : fd_(fd) {
    struct stat st {};
    // On a pipe or socket that polls writable, a write of at most PIPE_BUF
    // bytes goes in at once; a larger one may wait for the reader.
    chunk_ = ::fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
                 ? PIPE_BUF
                 : kMaxWriteStep;
  }

  void Write(std::string_view bytes) {
    while (!bytes.empty() && !gone_) {
      const bool signalled = received_signal != 0;
      pollfd fds[2] = {{.fd = fd_, .events = POLLOUT, .revents = 0},
                       {.fd = wake[0], .events = POLLIN, .revents = 0}};
      const int ready = ::poll(fds, wake[0] >= 0 ? 2 : 1, signalled ? 0 : -1);
      if (ready < 0 && errno == EINTR) continue;
      const bool writable = ready > 0 && (fds[0].revents & POLLOUT) != 0;
      const bool failed = ready > 0 && (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
      if (ready < 0 || (failed && !writable)) {
        gone_ = true;
      } else if (writable) {
        const ssize_t n = ::write(fd_, bytes.data(), std::min(bytes.size(), chunk_));
        if (n >= 0) {
          bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (errno != EINTR && errno != EAGAIN) {
          gone_ = true;
        }
      } else if (signalled) {
        return;  // not writable now, and no more waiting
      } else {
        // The wake byte: a signal (look again, no longer waiting), or the
        // command's end, which the wait for its output looks for anyway.
        Woken();
      }
    }
  }

 private:
  int fd_;
  std::size_t chunk_;
  bool gone_ = false;
};

// Reads both streams to their end, passing each read through and writing
// it to `steps` as it comes, and reaps the command as soon as it ends,
// whoever still holds its streams then (a descendant), telling `steps` when
// (Exited). Once a signal has come (and been passed on), the command's end
// also ends the wait: then reads what is left in the streams now and stops.
// Returns true with the command's wait status in `*status` once it was
// reaped; false when the streams ended first, or when waitpid failed (the
// caller's own wait then reports why).
bool ReadStreams(pid_t pid, int out, int err, StepWriter& steps, int* status) {
  pollfd fds[3] = {{.fd = out, .events = POLLIN, .revents = 0},
                   {.fd = err, .events = POLLIN, .revents = 0},
                   {.fd = wake[0], .events = POLLIN, .revents = 0}};
  PassThrough through[2] = {PassThrough(STDOUT_FILENO), PassThrough(STDERR_FILENO)};
  std::string buf(kMaxWriteStep, '\0');
  // Reads what stream `i` has, or its end.
  const auto take = [&](int i) {
    const ssize_t n = ::read(fds[i].fd, buf.data(), buf.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n > 0) {
      const std::string_view bytes(buf.data(), static_cast<std::size_t>(n));
      steps.Write(Clock::now(), i + 1, bytes);
      through[i].Write(bytes);
      return;
    }
    steps.Close(Clock::now(), i + 1);
    ::close(fds[i].fd);
    fds[i].fd = -1;
  };
  const auto open = [&] { return fds[0].fd >= 0 || fds[1].fd >= 0; };
  bool reaped = false;
  while (open()) {
    if (!reaped) {
      // Without WUNTRACED: a command stopped has not ended.
      const pid_t ended = ::waitpid(pid, status, WNOHANG);
      if (ended < 0 && errno != EINTR) break;  // the caller's wait reports it
      if (ended == pid) {
        child_pid = 0;  // its pid may be reused: no signal goes to it now
        reaped = true;
        steps.Exited(Clock::now());
      }
    }
    if (reaped && received_signal != 0) {
      for (int reads = 0; reads < kMaxDrainReads && open() && ::poll(fds, 2, 0) > 0; ++reads) {
        for (int i = 0; i < 2; ++i) {
          if (fds[i].fd >= 0 && fds[i].revents != 0) take(i);
        }
      }
      break;
    }
    const std::optional<std::chrono::milliseconds> settle = steps.UntilSettled(Clock::now());
    int timeout = settle ? static_cast<int>(settle->count()) : -1;
    if (!reaped && wake[0] < 0 && (timeout < 0 || timeout > kStopPollMs)) timeout = kStopPollMs;
    const int ready = ::poll(fds, 3, timeout);
    steps.Settle(Clock::now());
    if (ready <= 0) continue;  // EINTR (a signal), or time to look again
    if (fds[2].revents != 0) Woken();
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd >= 0 && fds[i].revents != 0) take(i);
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (fds[i].fd >= 0) ::close(fds[i].fd);
  }
  return reaped;
}

}  // namespace

std::string HelpText() {
  return std::string(kUsage) + "\n" +
         "Runs COMMAND and writes FILE, a transcript of what it wrote on standard output\n"
         "and standard error, the pauses between the writes and how it ended, for\n"
         "VARNLET_SCRIPT=FILE varnlet -a REPLAY to play back.\n"
         "\n"
         "  -o FILE, --output=FILE  the transcript; written beside it first and put in\n"
         "                          place only when whole (FILE must be a regular file\n"
         "                          or not exist)\n"
         "  -h, --help              print this and exit\n"
         "\n"
         "Exits with the status of COMMAND (128 + N when signal N ended it), or 2 when\n"
         "the arguments are wrong, COMMAND cannot start or FILE cannot be written.\n";
}

std::optional<Options> ParseArgs(const std::vector<std::string>& args, std::string* error) {
  Options options;
  bool have_output = false;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "-h" || arg == "--help") {
      Options help;
      help.help = true;
      return help;
    }
    if (arg == "-o" || arg == "--output") {
      if (i + 1 == args.size()) {
        *error = arg + " needs a FILE: " + kUsage;
        return std::nullopt;
      }
      options.output = args[++i];
    } else if (arg.starts_with("--output=")) {
      options.output = arg.substr(9);
    } else if (arg.starts_with("-o")) {
      options.output = arg.substr(2);
    } else if (arg.starts_with("-") && arg != "-") {
      *error = "unknown option " + Shown(arg) + ": " + kUsage;
      return std::nullopt;
    } else {
      break;
    }
    have_output = true;
  }
  if (!have_output) {
    *error = std::string("no -o FILE: ") + kUsage;
    return std::nullopt;
  }
  if (options.output.empty()) {
    *error = std::string("-o FILE is empty: ") + kUsage;
    return std::nullopt;
  }
  options.command.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  if (options.command.empty()) {
    *error = std::string("no command: ") + kUsage;
    return std::nullopt;
  }
  return options;
}

int Record(const Options& options, std::string* error) {
  NoteIgnoredSignals();
  platform::io::IgnoreWriteSignals();
  WatchChildEndings();
  platform::fs::Replacement file;
  const auto cannot_write = [&](const platform::errors::Error& failure) {
    const std::string reason = ReasonOf(failure, options.output);
    if (reason.starts_with(platform::fs::kCannotCreateTemp) && failure.Errno() != 0) {
      // The directory refused the temporary file: name the directory.
      *error = platform::fs::kCannotCreateTemp + Shown(platform::fs::DirectoryOf(options.output)) +
               ": " + ErrnoText(failure.Errno());
    } else {
      *error = Shown(options.output) + ": cannot be written: " + reason;
    }
    file.Discard();
    return kUsageExitStatus;
  };
  if (const platform::errors::Error failure =
          platform::fs::BeginReplace(options.output, kNewFileMode, &file)) {
    return cannot_write(failure);
  }
  InstallForwarding();
  int out[2];
  int err[2];
  const Clock::time_point start = Clock::now();
  const pid_t pid = Start(options, out, err, error);
  if (pid < 0) {
    file.Discard();
    return kUsageExitStatus;
  }
  child_pid = pid;
  if (pending_signal != 0) ::kill(pid, pending_signal);
  // Made once the command runs, in the descriptors Start no longer needs.
  int made[2];
  if (platform::io::OpenPipe(made,
                             platform::io::kPipeCloseOnExec | platform::io::kPipeNonBlocking)) {
    wake[0] = made[0];
    wake[1] = made[1];
  }
  StepWriter steps(file, start);
  int status = 0;
  if (!ReadStreams(pid, out[0], err[0], steps, &status)) {
    pid_t waited = 0;
    while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited < 0) {
      const int failure = errno;
      child_pid = 0;
      *error = "cannot learn how " + Shown(options.command[0]) + " ended: " + ErrnoText(failure);
      file.Discard();
      return kUsageExitStatus;
    }
  }
  const Clock::time_point end = Clock::now();
  child_pid = 0;
  if (const platform::errors::Error failure = steps.End(end, status)) return cannot_write(failure);
  if (const platform::errors::Error failure = file.Commit()) return cannot_write(failure);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

}  // namespace tools::varnlet_record
