#include "orchard/platform/process/process.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>

#if defined(__APPLE__)
#include <crt_externs.h>
#endif
#if defined(__linux__)
#include <sys/auxv.h>
#endif

#include "orchard/platform/process/internal/state.h"

namespace orchard::platform::process {
namespace {

#if defined(__GLIBC__)
// The C library hands every function of .init_array the process's argc and
// argv. Kept here early (before the constructors of ordinary priority, which
// may already ask for the arguments), they spare reading them back from
// /proc/self/cmdline.
int captured_argc = 0;
char** captured_argv = nullptr;

void CaptureArgs(int argc, char** argv, char** /*envp*/) {
  captured_argc = argc;
  captured_argv = argv;
}

[[gnu::used, gnu::section(".init_array.00101")]] void (*const kCaptureArgs)(int, char**,
                                                                            char**) = CaptureArgs;
#endif

std::vector<std::string> ReadArgs() {
  std::vector<std::string> args;
#if defined(__GLIBC__)
  if (captured_argv != nullptr) {
    for (int i = 0; i < captured_argc && captured_argv[i] != nullptr; ++i) {
      args.emplace_back(captured_argv[i]);
    }
    return args;
  }
#endif
#if defined(__APPLE__)
  int argc = *_NSGetArgc();
  char** argv = *_NSGetArgv();
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
#else
  // The kernel's copy of the arguments: NUL-terminated texts in a row. Read
  // with plain read(2): a file stream would set up the C++ locale machinery,
  // a large part of the start-up cost of a statically linked program.
  std::string all;
  const int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      all.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
  }
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
#endif
  return args;
}

}  // namespace

namespace internal {

std::vector<std::string>& MutableArgs() {
  static std::vector<std::string>* const kArgs = new std::vector<std::string>(ReadArgs());
  return *kArgs;
}

std::atomic<ExitHook>& ExitHookSlot() {
  static std::atomic<ExitHook> hook{nullptr};
  return hook;
}

}  // namespace internal

const std::vector<std::string>& Args() { return internal::MutableArgs(); }

int Pid() { return static_cast<int>(::getpid()); }

unsigned Uid() { return static_cast<unsigned>(::getuid()); }

bool Privileged() {
  if (::geteuid() != ::getuid() || ::getegid() != ::getgid()) return true;
#if defined(__linux__)
  // Set by the kernel for a set-id start and for file capabilities, which
  // raise rights without changing any id.
  return ::getauxval(AT_SECURE) != 0;
#elif defined(__APPLE__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
  return ::issetugid() != 0;
#else
  return false;
#endif
}

std::string Hostname() {
  char name[256];
  if (::gethostname(name, sizeof name) != 0) return "";
  name[sizeof name - 1] = '\0';
  return name;
}

void OpenClosedStandardDescriptors() {
  // One poll asks after all three: a descriptor that is not open comes back
  // with POLLNVAL. No events are asked for and nothing waits.
  struct pollfd fds[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  if (::poll(fds, 3, 0) < 0) return;
  for (const struct pollfd& p : fds) {
    if ((p.revents & POLLNVAL) == 0) continue;
    // open returns the lowest free number, which is this one. Not
    // close-on-exec: a standard stream is what a started program inherits.
    int opened = ::open("/dev/null", O_RDWR);
    if (opened != p.fd && opened >= 0) ::close(opened);
  }
}

void Exit(int status) {
  FlushStandardStreams();
  if (internal::ExitHook hook = internal::ExitHookSlot().load()) hook(status);
  std::_Exit(status);
}

}  // namespace orchard::platform::process
