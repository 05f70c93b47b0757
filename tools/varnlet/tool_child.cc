/*
 * Starts a child through posix_spawn and later reaps it by pid. The spawn first builds owned
 * strings for the arguments and the merged environment, then pointer arrays into those strings,
 * then the list of descriptor changes that the child makes before the program runs.
 */
#include "tools/varnlet/tool_child.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace tools::varnlet {
namespace {

// The entries of `base` whose names `extra` does not set, then `extra`.
std::vector<std::string> MergedEnvironment(char** base, const std::vector<std::string>& extra) {
  std::vector<std::string> merged;
  for (char** e = base; *e != nullptr; ++e) {
    const std::string entry = *e;
    // The name keeps its '=', so an extra "TZ=UTC" replaces "TZ=..." but leaves "TZDIR=..." alone.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& x : extra) replaced = replaced || x.starts_with(name);
    if (!replaced) merged.push_back(entry);
  }
  merged.insert(merged.end(), extra.begin(), extra.end());
  return merged;
}

// The result borrows from `texts`, which must outlive it and stay unchanged; the closing null is
// how the exec family finds the end.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

pid_t SpawnWithDescriptors(const std::string& program, const std::vector<std::string>& args,
                           int out_fd, int err_fd, const std::vector<std::string>& env) {
  std::vector<std::string> argv_texts = {program};
  argv_texts.insert(argv_texts.end(), args.begin(), args.end());
  std::vector<std::string> env_texts = MergedEnvironment(environ, env);
  std::vector<char*> argv = Pointers(argv_texts);
  std::vector<char*> envp = Pointers(env_texts);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_fd, STDERR_FILENO);
  pid_t pid = -1;
  const int failed =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number rather than setting errno, so zero alone means `pid` was
  // filled in.
  return failed == 0 ? pid : -1;
}

int WaitForChild(pid_t pid) {
  int status = 0;
  pid_t got;
  // A signal handler can interrupt the wait before the child ends; only then is it repeated.
  while ((got = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  return got == pid ? status : -1;
}

}  // namespace tools::varnlet
