// Test helper: the built tool (or any program) started as a harness starts
// it, on standard streams the test chooses, optionally as the leader of a
// process group of its own.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tools::varnlet::testing_support {

// The standard streams and the process group of a program to start.
struct SpawnOptions {
  int in_fd = -1;   // standard input; -1: /dev/null
  int out_fd = -1;  // standard output; -1: /dev/null
  int err_fd = -1;  // standard error; -1: /dev/null
  // "NAME=value" entries put into the environment of this process, each
  // replacing an inherited one of the same name.
  std::vector<std::string> env;
  bool own_group = false;  // lead a process group of its own
};

// Starts the program at the path argv[0] with `argv` and `options`. The
// caller keeps and closes its own copies of the descriptors it hands over;
// descriptors of its own that the program must not hold are best
// close-on-exec. Returns the pid, or -1 when the program could not be
// started. REQUIRES: !argv.empty().
pid_t SpawnWithOptions(const std::vector<std::string>& argv, const SpawnOptions& options);

}  // namespace tools::varnlet::testing_support
