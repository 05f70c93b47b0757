// Test helper: the scenario goldens of testdata/scenarios.golden, the one
// record of what the tool writes that the dispatch test, the end-to-end test
// and the README check all read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tools::varnlet::testing_support {

// One line of a golden case.
struct GoldenLine {
  int fd = 1;             // 1 standard output, 2 standard error
  std::string text;       // the bytes, without the line feed; "TS" for every timestamp
  bool line_feed = true;  // whether a line feed follows
};

// What the tool writes for one command line, and how it ends.
struct GoldenCase {
  std::vector<std::string> args;  // the arguments after the program
  std::string input;              // standard input, the "in" lines ("" for none)
  std::vector<GoldenLine> lines;  // in the order written
  int exit_status = 0;            // when `signal` is 0
  int signal = 0;                 // the signal that kills the process, or 0
};

// Reads the goldens file at `path`. Throws std::runtime_error naming the
// file and line when it cannot be read or a line is not of the form the
// file's header describes.
std::vector<GoldenCase> ReadGoldens(const std::string& path);

// The bytes of `c` written to `fd` (1 or 2), or to both for 0, each line
// with its line feed (where it has one) and with every "TS" replaced by
// `stamp`.
std::string GoldenText(const GoldenCase& c, int fd, std::string_view stamp = "TS");

// The transcript that VARNLET_SCRIPT names in every golden case, which the
// REPLAY cases play: replay.jsonl beside the goldens file at `goldens_path`.
std::string GoldenScript(const std::string& goldens_path);

// The arguments of `c` as one text, for messages.
std::string GoldenArgs(const GoldenCase& c);

}  // namespace tools::varnlet::testing_support
