/*
 * Spawns a program with its output on pipes, collects both streams until they end, then reaps it
 * and turns its wait status into one number. Run builds the arguments and environment, closes its
 * own writing ends, and hands the reading ends to Drain, which closes them. Draining comes before
 * waitpid because a program blocked on a full pipe would never exit.
 */
#include "tools/varnlet/testing/run.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace orchard::tools::varnlet::testing {
namespace {

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    // Compares the whole name up to '=', so an extra PATH=x replaces PATH but leaves PATHEXT
    // alone.
    for (const std::string& x : extra) replaced |= x.substr(0, x.find('=')) == name;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  // faketime preloads its library ahead of a sanitizer runtime, which the
  // address sanitizer would otherwise refuse to start with.
  for (std::string& entry : env) {
    if (entry.starts_with("ASAN_OPTIONS=")) {
      // Added to the end of an existing entry so that the options already given there are kept.
      entry += ":verify_asan_link_order=0";
      return env;
    }
  }
  env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  return env;
}

// The pointers refer to the strings' own buffers, so `texts` must stay alive and unchanged until
// the spawn call returns. The closing null ends the array for exec.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> ptrs;
  for (std::string& t : texts) ptrs.push_back(t.data());
  ptrs.push_back(nullptr);
  return ptrs;
}

// Reads both pipes until both reach end of file.
void Drain(int out_fd, int err_fd, RunResult& result) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  // poll skips a negative descriptor and sets its revents to 0, so the combined case needs no
  // separate loop.
  int open = err_fd >= 0 ? 2 : 1;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, not just POLLIN: a closed writing end may be reported as
      // POLLHUP alone, and the read then returns 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[65536];
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              bool combined) {
  RunResult result;
  int out_pipe[2];
  int err_pipe[2] = {-1, -1};
  if (::pipe(out_pipe) != 0) return result;
  if (!combined && ::pipe(err_pipe) != 0) return result;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  // When combined, both descriptors refer to the same pipe, which keeps the two streams in the
  // order written.
  posix_spawn_file_actions_adddup2(&actions, combined ? out_pipe[1] : err_pipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  if (!combined) posix_spawn_file_actions_addclose(&actions, err_pipe[0]);

  std::vector<std::string> args = argv;
  std::vector<std::string> environment = MergedEnvironment(env);
  std::vector<char*> arg_ptrs = Pointers(args);
  std::vector<char*> env_ptrs = Pointers(environment);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, arg_ptrs[0], &actions, nullptr, arg_ptrs.data(), env_ptrs.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  // End of file comes only when no writing end is open, so the parent's copies must go before
  // Drain.
  if (!combined) ::close(err_pipe[1]);
  if (rc != 0) {
    ::close(out_pipe[0]);
    if (!combined) ::close(err_pipe[0]);
    // posix_spawnp returns the error number itself, which is why errno isn't used; status stays
    // -1.
    result.err = std::string("spawn failed: ") + std::strerror(rc);
    return result;
  }
  Drain(out_pipe[0], combined ? -1 : err_pipe[0], result);
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  // A program killed by SIGKILL, signal 9, gives 137.
  if (WIFSIGNALED(wstatus)) result.status = 128 + WTERMSIG(wstatus);
  return result;
}

}  // namespace orchard::tools::varnlet::testing
