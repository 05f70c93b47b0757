// Test helper: the built tool started as a child with its standard output
// and standard error on descriptors of the test's choosing.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tools::varnlet {

// Starts the program `program` with the arguments `args` after it, standard
// input from /dev/null, standard output on `out_fd` and standard error on
// `err_fd` (the caller keeps and closes its own copies), and the
// environment of this process plus `env` ("NAME=value" entries, which
// replace inherited ones). Returns the child's pid, or -1 when it could not
// be started.
pid_t SpawnWithDescriptors(const std::string& program, const std::vector<std::string>& args,
                           int out_fd, int err_fd, const std::vector<std::string>& env = {});

// Waits for the child `pid` and returns its wait status (as waitpid gives
// it), or -1 when there is no such child.
int WaitForChild(pid_t pid);

}  // namespace tools::varnlet
