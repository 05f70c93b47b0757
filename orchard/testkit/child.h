// Running code in a child process, or another program, with its standard
// output, standard error and exit status captured, for tests.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace orchard::testkit {

// What a finished child left behind.
struct ChildResult {
  std::string out;  // standard output (both streams when combined)
  std::string err;  // standard error (empty when combined)
  int status = -1;  // exit status; 128 + signal number when a signal ended
                    // it; -1 when it could not be started
};

// Exit status of a child of RunInChild whose function returned.
inline constexpr int kChildReturned = 120;

// Runs `fn` in a forked child with standard output and standard error sent
// to temporary files, waits for it, and returns what it did. The child
// never returns into the test: after `fn` it flushes the C streams and ends
// with kChildReturned, and an exception escaping `fn` ends it through
// std::terminate, as it would end the program. Call from the main thread,
// with no other threads running.
ChildResult RunInChild(const std::function<void()>& fn);

// Runs the program argv[0] (looked up on PATH when it has no slash) with
// `argv`, the environment of this process plus `env` ("NAME=value"
// entries, which replace inherited ones), standard input on `stdin_fd` (no
// input, /dev/null, when it is -1; see OpenInputFile), and waits for it.
// With `combined`, standard output and standard error share one pipe, so
// the result shows the order in which lines reached it. A program that
// cannot be started gives status -1 and "spawn failed: REASON" as `err`.
// REQUIRES: !argv.empty().
ChildResult RunProgram(const std::vector<std::string>& argv,
                       const std::vector<std::string>& env = {}, bool combined = false,
                       int stdin_fd = -1);

// Starts the program argv[0] (looked up on PATH when it has no slash) with
// `argv`, no standard input, standard output on `out_fd` and standard error
// on `err_fd` (the caller keeps and closes its own copies; descriptors of
// its own that the child must not hold are best close-on-exec), and the
// environment as RunProgram builds it. Returns the child's pid, or -1 when
// it could not be started; wait for it with WaitForChild. For tests that
// read the child's streams as it runs, or hand it pipes or sockets of their
// own. REQUIRES: !argv.empty().
pid_t SpawnProgram(const std::vector<std::string>& argv, int out_fd, int err_fd,
                   const std::vector<std::string>& env = {});

// The standard streams, environment and process group of a program that
// SpawnWithOptions starts.
struct SpawnOptions {
  int in_fd = -1;   // standard input; -1: /dev/null
  int out_fd = -1;  // standard output; -1: /dev/null
  int err_fd = -1;  // standard error; -1: /dev/null
  // "NAME=value" entries added to the environment of this process, each
  // replacing an inherited one of the same name.
  std::vector<std::string> env;
  bool own_group = false;  // lead a process group of its own
  bool no_stdin = false;   // no descriptor 0 at all (in_fd is then ignored)
};

// Starts the program argv[0] (looked up on PATH when it has no slash) with
// `argv` and `options`, as SpawnProgram does. The caller keeps and closes
// its own copies of the descriptors it hands over; descriptors of its own
// that the program must not hold are best close-on-exec. Returns the pid,
// or -1 when the program could not be started. REQUIRES: !argv.empty().
pid_t SpawnWithOptions(const std::vector<std::string>& argv, const SpawnOptions& options);

// Reads the pipe or socket `fd` until its end (a read that fails other than
// by a signal ends it too) and returns what came.
std::string ReadToEnd(int fd);

// Reads `fd` a byte at a time up to and including its first line feed, or
// to its end, and returns what came: reads no byte of the next line.
std::string ReadLine(int fd);

// Waits for the child `pid` and returns its wait status as waitpid(2) gives
// it (for WIFEXITED, WTERMSIG, WCOREDUMP, ...), or -1 when there is no such
// child.
int WaitForChild(pid_t pid);

}  // namespace orchard::testkit
