#include "orchard/testkit/child.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "orchard/platform/errors/errors.h"
#include "orchard/platform/io/pipe.h"
#include "orchard/testkit/temp.h"

extern char** environ;

namespace orchard::testkit {
namespace {

// Closes the descriptors it holds when it goes, so that no early return
// leaks one.
class Fds {
 public:
  Fds() = default;
  ~Fds() {
    for (int& fd : fds_) Close(fd);
  }
  Fds(const Fds&) = delete;
  Fds& operator=(const Fds&) = delete;

  int& operator[](std::size_t i) { return fds_[i]; }
  static void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }

 private:
  int fds_[4] = {-1, -1, -1, -1};
};

// Waits for `pid` and turns its end into a ChildResult status.
int WaitStatus(pid_t pid) {
  const int wstatus = WaitForChild(pid);
  if (wstatus == -1) return -1;
  if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
  return -1;
}

// An exception escaping `fn` ends the child through std::terminate (a panic
// prints "panic: TEXT" and exits 2), instead of reaching the test
// framework's handler inside the child.
[[noreturn]] void ChildMain(const std::function<void()>& fn, int out, int err) noexcept {
  ::dup2(out, STDOUT_FILENO);
  ::dup2(err, STDERR_FILENO);
  fn();
  // What `fn` wrote through stdio reaches the files; the parent flushed
  // before the fork, so nothing of the test's own is written twice.
  std::fflush(nullptr);
  std::_Exit(kChildReturned);
}

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& x : extra) replaced |= x.substr(0, x.find('=')) == name;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  // faketime preloads its library ahead of a sanitizer runtime, which the
  // address sanitizer would otherwise refuse to start with.
  for (std::string& entry : env) {
    if (entry.starts_with("ASAN_OPTIONS=")) {
      entry += ":verify_asan_link_order=0";
      return env;
    }
  }
  env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> ptrs;
  for (std::string& t : texts) ptrs.push_back(t.data());
  ptrs.push_back(nullptr);
  return ptrs;
}

// Reads both pipes (the second may be -1) until both reach end of file, and
// closes them.
void Drain(int& out_fd, int& err_fd, ChildResult& result) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  int* owned[2] = {&out_fd, &err_fd};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = err_fd >= 0 ? 2 : 1;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[65536];
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        Fds::Close(*owned[i]);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

// Gives the program to start `fd` as `target`, or /dev/null for -1.
void AddStream(posix_spawn_file_actions_t& actions, int fd, int target, int mode) {
  if (fd < 0) {
    posix_spawn_file_actions_addopen(&actions, target, "/dev/null", mode, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, fd, target);
  }
}

// Starts argv[0] as SpawnWithOptions describes; returns posix_spawnp's
// error number, 0 when it started.
int Spawn(const std::vector<std::string>& argv, const SpawnOptions& options, pid_t* pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  if (options.no_stdin) {
    posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
  } else {
    AddStream(actions, options.in_fd, STDIN_FILENO, O_RDONLY);
  }
  AddStream(actions, options.out_fd, STDOUT_FILENO, O_WRONLY);
  AddStream(actions, options.err_fd, STDERR_FILENO, O_WRONLY);
  if (options.own_group) {
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
  }
  std::vector<std::string> args = argv;
  std::vector<std::string> environment = MergedEnvironment(options.env);
  std::vector<char*> arg_ptrs = Pointers(args);
  std::vector<char*> env_ptrs = Pointers(environment);
  const int rc =
      posix_spawnp(pid, arg_ptrs[0], &actions, &attr, arg_ptrs.data(), env_ptrs.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return rc;
}

}  // namespace

pid_t SpawnWithOptions(const std::vector<std::string>& argv, const SpawnOptions& options) {
  pid_t pid = -1;
  return Spawn(argv, options, &pid) == 0 ? pid : -1;
}

pid_t SpawnProgram(const std::vector<std::string>& argv, int out_fd, int err_fd,
                   const std::vector<std::string>& env) {
  SpawnOptions options;
  options.out_fd = out_fd;
  options.err_fd = err_fd;
  options.env = env;
  return SpawnWithOptions(argv, options);
}

std::string ReadToEnd(int fd) {
  std::string text;
  char chunk[65536];
  for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  return text;
}

std::string ReadLine(int fd) {
  std::string line;
  char c = 0;
  for (ssize_t got; (got = ::read(fd, &c, 1)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    line += c;
    if (c == '\n') break;
  }
  return line;
}

int WaitForChild(pid_t pid) {
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return wstatus;
}

ChildResult RunInChild(const std::function<void()>& fn) {
  ChildResult result;
  Fds files;
  files[0] = OpenTempFile();
  files[1] = OpenTempFile();
  if (files[0] < 0 || files[1] < 0) return result;
  std::fflush(nullptr);  // no buffered test output is written twice
  const pid_t pid = ::fork();
  if (pid < 0) return result;
  if (pid == 0) ChildMain(fn, files[0], files[1]);
  result.status = WaitStatus(pid);
  result.out = ReadAll(files[0]);
  result.err = ReadAll(files[1]);
  return result;
}

ChildResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       bool combined, int stdin_fd) {
  ChildResult result;
  // 0 and 1: standard output's pipe; 2 and 3: standard error's.
  Fds pipes;
  int fds[2];
  if (!platform::io::OpenPipe(fds, platform::io::kPipeCloseOnExec)) return result;
  pipes[0] = fds[0];
  pipes[1] = fds[1];
  if (!combined) {
    if (!platform::io::OpenPipe(fds, platform::io::kPipeCloseOnExec)) return result;
    pipes[2] = fds[0];
    pipes[3] = fds[1];
  }

  pid_t pid = -1;
  SpawnOptions options;
  options.in_fd = stdin_fd;
  options.out_fd = pipes[1];
  options.err_fd = combined ? pipes[1] : pipes[3];
  options.env = env;
  const int rc = Spawn(argv, options, &pid);
  Fds::Close(pipes[1]);
  Fds::Close(pipes[3]);
  if (rc != 0) {
    result.err = "spawn failed: " + platform::errors::SystemReason(rc);
    return result;
  }
  Drain(pipes[0], pipes[2], result);
  result.status = WaitStatus(pid);
  return result;
}

}  // namespace orchard::testkit
