/*
 * Starts a program on chosen streams and returns at once, leaving the caller to wait for the pid.
 * SpawnWithOptions copies the arguments, merges the environment, and queues one file action per
 * standard stream; the child carries these out before the program begins.
 */
#include "tools/varnlet/testing_support/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <string_view>

extern char** environ;

namespace tools::varnlet::testing_support {

namespace {

// The environment of this process with `extra` put in, each entry
// replacing an inherited one of the same name.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  // The given entries go in first, and an inherited one follows only if none of them has its name.
  std::vector<std::string> env = extra;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    bool replaced = false;
    for (const std::string& given : extra) {
      const std::size_t eq = given.find('=');
      // The '=' is part of the comparison, so HOME= doesn't match HOMEDIR=x. This relies on each
      // given entry having one.
      replaced = replaced || entry.substr(0, eq + 1) == std::string_view(given).substr(0, eq + 1);
    }
    if (!replaced) env.emplace_back(entry);
  }
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Gives the spawned program `fd` as `target`, or /dev/null for -1.
void AddStream(posix_spawn_file_actions_t& actions, int fd, int target, int mode) {
  if (fd < 0) {
    posix_spawn_file_actions_addopen(&actions, target, "/dev/null", mode, 0);
  } else {
    // The copy made by dup2 stays open across exec even if `fd` itself is close-on-exec.
    posix_spawn_file_actions_adddup2(&actions, fd, target);
  }
}

}  // namespace

pid_t SpawnWithOptions(const std::vector<std::string>& argv, const SpawnOptions& options) {
  std::vector<std::string> args = argv;
  std::vector<std::string> env = Environment(options.env);
  std::vector<char*> arg_ptrs = Pointers(args);
  std::vector<char*> env_ptrs = Pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  AddStream(actions, options.in_fd, STDIN_FILENO, O_RDONLY);
  AddStream(actions, options.out_fd, STDOUT_FILENO, O_WRONLY);
  AddStream(actions, options.err_fd, STDERR_FILENO, O_WRONLY);
  if (options.own_group) {
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose id is the child's own pid, so a signal sent to -pid reaches
    // the whole group.
    posix_spawnattr_setpgroup(&attr, 0);
  }
  pid_t pid = -1;
  if (posix_spawn(&pid, arg_ptrs[0], &actions, &attr, arg_ptrs.data(), env_ptrs.data()) != 0) {
    // After a failed spawn the content of `pid` is unspecified, so it is set again.
    pid = -1;
  }
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace tools::varnlet::testing_support
