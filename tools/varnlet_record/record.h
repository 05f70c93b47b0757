// varnlet-record: runs a command and writes a transcript of what it wrote on
// each stream, the pauses between the writes and how it ended, so that a
// harness author records a real program once and replays it with varnlet's
// REPLAY scenario in tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tools::varnlet_record {

// The exit status of a usage error, a command that cannot be started and a
// transcript that cannot be written: that of a command-line error.
inline constexpr int kUsageExitStatus = 2;

// What to record: the transcript file and the command (its program looked
// up on PATH, as execvp does, with no shell).
// With `help`, nothing to record: print HelpText() and exit 0.
struct Options {
  std::string output;
  std::vector<std::string> command;
  bool help = false;
};

// The text of --help: the usage line, what the recorder does, its options
// and exit statuses; lines of at most 80 columns, each ending in a line
// feed.
std::string HelpText();

// Reads the arguments after the program name, "-o FILE [--] COMMAND
// [ARG...]" (also -oFILE and --output=FILE; "--" ends the options, and so
// does the first word that is not one), or "-h"/"--help" among the options,
// which gives options with `help` set and nothing else. Returns the options,
// or the text of the usage error, one line without its line feed, naming
// what is wrong.
std::optional<Options> ParseArgs(const std::vector<std::string>& args, std::string* error);

// Runs `options.command` with standard input inherited and standard output
// and standard error on two pipes, passes what it writes through to this
// process's own streams as it arrives, and writes the transcript as it
// goes, with memory that does not grow with the output (steps.h): each read
// (at most kMaxWriteStep bytes) as a write step on its stream (text when it
// is UTF-8 and no longer so than base64, base64 otherwise), the pauses
// between the reads as sleep steps (whole milliseconds, rounded, with no
// drift over the run), a close step when a stream ended more than
// kCloseGrace before the command, and the ending (exit or signal) at the
// time the command ended. The command is reaped as soon as it ends (SIGCHLD
// wakes the wait; a command stopped has not ended), and the streams are
// still read to their end: when a descendant holds them more than
// kCloseGrace after the command ended, a hold step after the ending tells
// how long (until a signal ended the wait, when one did); what that
// descendant writes after the command ended cannot follow the ending, so it
// is written just before it, at the command's end.
// SIGTERM, SIGINT and SIGHUP sent to this process are passed on to the
// command; once one has come, the command's end also ends the wait for the
// streams. Returns the status to exit with: the command's, 128 + N for
// death by signal N; kUsageExitStatus with `error` set (one line) when the
// file cannot be written, the command cannot be started, or the transcript
// cannot be written.
//
// The transcript goes to a new temporary file beside `options.output`
// (".NAME.XXXXXX.tmp"), which replaces it only once the recording is whole:
// on any failure the temporary file is removed and whatever was at
// `options.output` is left as it was, and a recorder killed on the way
// leaves it so too. An `options.output` that exists and is not a regular
// file (a directory, a symbolic link, a FIFO, a device) is refused before
// the command starts, without opening it. Main thread, once per process (it
// installs signal handlers).
int Record(const Options& options, std::string* error);

}  // namespace tools::varnlet_record
