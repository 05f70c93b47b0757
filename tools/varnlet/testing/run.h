// Runs a program to completion and collects what it wrote, for end-to-end
// tests.
#pragma once

#include <string>
#include <vector>

namespace orchard::tools::varnlet::testing {

// What a finished program left behind.
struct RunResult {
  std::string out;  // standard output (both streams when combined)
  std::string err;  // standard error (empty when combined)
  int status = -1;  // exit status; 128 + signal number when a signal ended it
};

// Runs argv[0] (looked up on PATH when it has no slash) with `argv`, the
// environment of this process plus `env` ("NAME=value" entries, which
// replace inherited ones), no standard input, and waits for it. With
// `combined`, standard output and standard error share one pipe, so the
// result shows the order in which lines reached it.
RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
              bool combined = false);

}  // namespace orchard::tools::varnlet::testing
