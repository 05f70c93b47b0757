// The hazard scenarios: what a consumer of structured output must survive
// that is not a well-formed line, grouped by family. Each takes the writer
// of the run and the number given with -b and writes through the writer to
// its standard output or standard error (writer.h); a failed write is
// ignored, as in the scenarios of scenarios.h. A number that a scenario
// cannot use (an exit status above kMaxExitStatus, a signal that does not
// end a process, a body past kMaxBodySize) is refused before anything is
// written (refusal.h): a message on standard error and kUsageExitStatus, as
// for any other command-line error. Call on the main thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "tools/varnlet/writer.h"

namespace tools::varnlet {

// --- Framing: n is a count of messages ("An output message: <i>." for
// i = 0 ... n-1, on standard output); nothing for n <= 0.

// The n messages, the last one without its line feed.
void WriteNoFinalNewline(MessageWriter& w, std::int64_t n);

// After each message, two lines that are not JSON: the message's own line
// cut after its body member ({"version":"0.0.1","body":"An output message:
// <i>.",) and the bare word "garbage".
void WriteNotJson(MessageWriter& w, std::int64_t n);

// The n messages, each ending in a carriage return and a line feed.
void WriteCrlf(MessageWriter& w, std::int64_t n);

// The n messages, with an empty line and a blank one (two spaces and a tab)
// between each two.
void WriteBlankLines(MessageWriter& w, std::int64_t n);

// The pause between two writes of a line that WriteSplitUtf8 and
// WriteSplitCrlf write in pieces.
inline constexpr std::chrono::milliseconds kSplitPause{20};

// n messages whose body "Split UTF-8: \xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e <i>."
// holds a 2-, a 3- and a 4-byte character (raw, as the encoder writes them:
// e acute, the euro sign, the G clef), each line in four writes kSplitPause
// apart: the first three cut inside the three characters in turn (after
// their first, second and third byte), so that a reader that decodes each
// read on its own meets a character in halves.
void WriteSplitUtf8(MessageWriter& w, std::int64_t n);

// The n messages, each ending in a carriage return and a line feed, the
// line feed in a write of its own kSplitPause after the rest.
void WriteSplitCrlf(MessageWriter& w, std::int64_t n);

// The size of the blocks WriteBuffered writes: a C library's buffer for a
// stream that is not a terminal.
inline constexpr std::size_t kBufferedBlock = 4096;

// The bytes of WriteLongOutput's n messages (the same bytes, a timestamp
// taken as each message is made), written as a program whose standard
// output is block-buffered writes them: in writes of exactly
// kBufferedBlock bytes, each cutting a line wherever the block ends, and
// what is left (less than a block, or nothing) in one write at the end.
// A reader that takes each read for whole lines meets lines cut in two.
void WriteBuffered(MessageWriter& w, std::int64_t n);

// --- Encoding: n is the number in the message's body; one line on standard
// output: the encoder's line of the message with the body "<text> <n>.",
// with the raw bytes shown put into the body after its text, past the
// escaping or replacing the encoder would do.

// {"version":"0.0.1","body":"Not UTF-8: \xff \xc3\x28 \xed\xa0\x80 <n>.",...}:
// a byte that is never UTF-8, a lead byte without its continuation and an
// encoded surrogate, raw in the string.
void WriteInvalidUtf8(MessageWriter& w, std::int64_t n);

// {"version":"0.0.1","body":"A NUL byte: \x00 <n>.",...}: a raw NUL byte in
// the string (which JSON does not allow unescaped).
void WriteNulByte(MessageWriter& w, std::int64_t n);

// {"version":"0.0.1","body":"Line separators: \xe2\x80\xa8 \xe2\x80\xa9 <n>.",...}:
// U+2028 and U+2029 raw in the string (which the encoder would escape):
// valid JSON on one line, which a reader that splits lines at them, as
// some JavaScript readers do, cuts in three.
void WriteLineSeparators(MessageWriter& w, std::int64_t n);

// --- Size.

// The largest body WriteLargeMessage takes: 256 MiB.
inline constexpr std::int64_t kMaxBodySize = std::int64_t{256} << 20;

// One message on standard output whose body is n bytes (0 for n <= 0, and
// then no body member): the letters a to z over and over, cut at n. Written
// in one write where the stream takes the line whole. Refuses n above
// kMaxBodySize. Takes about n bytes of memory for the line, which is the
// body's only copy; when they cannot be had, writes "LARGE_MESSAGE: -b <n>:
// not enough memory for the line." to standard error and ends the process
// with kNoMemoryExitStatus, having written nothing on standard output.
void WriteLargeMessage(MessageWriter& w, std::int64_t n);

// n status messages ("A status message: <i>." for i = 0 ... n-1) on
// standard error, then "An output message: <n>." on standard output. With
// n of a few thousand, standard error holds more than a pipe takes, so a
// reader that reads standard output to its end before standard error
// never sees it end: the tool waits for standard error to be read.
void WriteStderrFlood(MessageWriter& w, std::int64_t n);

// --- Timing.

// The interval between the messages of WritePaced.
inline constexpr std::chrono::milliseconds kPaceInterval{100};

// n output messages on standard output (as in the framing family), the
// first at once and each next one kPaceInterval after the one before, each
// with the time of its writing.
void WritePaced(MessageWriter& w, std::int64_t n);

// The status message "A status message: <n>." on standard error, then
// nothing: for n seconds when n > 0, after which it returns (exit status 0);
// until a signal ends the process when n <= 0.
void Hang(MessageWriter& w, std::int64_t n);

// The longest wait SlowStart takes: an hour, in milliseconds.
inline constexpr std::int64_t kMaxSlowStart = 3600000;

// Nothing for n milliseconds, then "An output message: <n>." on standard
// output. Refuses n outside 0 to kMaxSlowStart.
void SlowStart(MessageWriter& w, std::int64_t n);

// --- Ending.

// The highest exit status ExitWithStatus takes.
inline constexpr std::int64_t kMaxExitStatus = 255;

// "An output message: <n>." on standard output and "A status message:
// <n>." on standard error, then ends the process with exit status n.
// Refuses n outside 0 to kMaxExitStatus. Does not return.
[[noreturn]] void ExitWithStatus(MessageWriter& w, std::int64_t n);

// The two messages of ExitWithStatus, then ends the process by the signal
// numbered n with its default action, so that the parent sees a child
// killed by that signal (without a core file, whatever the signal).
// Refuses a number that is not a signal whose default action ends a
// process (0, SIGCHLD, SIGSTOP, ...). Does not return.
[[noreturn]] void KillWithSignal(MessageWriter& w, std::int64_t n);

// n output messages on standard output, then closes standard output (its
// reader sees the end of the stream; the descriptor stays taken, by
// /dev/null), then n status messages ("A status message: <i>.") on standard
// error.
void CloseStdout(MessageWriter& w, std::int64_t n);

// The longest hold OrphanHoldsOutput takes: an hour, in seconds.
inline constexpr std::int64_t kMaxOrphanHold = 3600;

// "An output message: <n>." on standard output, held by a process of its
// own that holds standard output and standard error (and no other
// descriptor, not even standard input) for n seconds and then exits, and
// returns at once: the tool exits 0 while its readers see the end of the
// streams only n seconds later. That process starts before the line is
// written, so once a harness has read the line, killing the tool or its
// process group cannot come before it. The process stays in the tool's process
// group, so killing the group kills it too; whatever happens to the tool,
// it ends within n seconds, and once the tool has ended it is no child of
// the tool's parent. When no process can be started, the tool holds the
// streams itself for the n seconds and then exits 0, so that the readers
// still see the end n seconds later. Refuses n outside 1 to kMaxOrphanHold.
void OrphanHoldsOutput(MessageWriter& w, std::int64_t n);

// As OrphanHoldsOutput (the same line, hold, bounds and refusal), but the
// process that holds the streams starts a session of its own: killing the
// tool's process group, or hanging up its terminal, does not end it, so a
// harness that cleans up with killpg still waits for the end of the
// streams, which comes n seconds after the start whatever is done to the
// tool.
void DetachedHoldsOutput(MessageWriter& w, std::int64_t n);

// Ignores SIGTERM, SIGINT and SIGHUP, then writes the status message "A
// status message: <n>." on standard error (so a harness that has read it
// knows the signals are ignored), then waits: n seconds when n > 0, after
// which it returns (exit status 0); until a signal it does not ignore
// (SIGKILL) ends the process when n <= 0.
void IgnoreSigterm(MessageWriter& w, std::int64_t n);

// --- Input: n is a count; nothing is written for n <= 0.

// Closes standard input at once (a harness that writes to it then meets a
// pipe without a reader: EPIPE, or SIGPIPE), then writes WriteLongOutput's
// n messages on standard output.
void StdinClosed(MessageWriter& w, std::int64_t n);

// The longest line StdinEcho echoes: 64 MiB, its line feed not counted.
inline constexpr std::int64_t kMaxEchoLine = std::int64_t{64} << 20;

// Reads standard input and writes each line back, as it is read, as one
// output message on standard output whose body is the line without its
// line feed (a carriage return before it stays; any bytes, as the encoder
// writes them: invalid UTF-8 replaced, an empty line gives a message
// without a body), at most n lines; a last line without its line feed is a
// line too. Returns (exit status 0) at the end of input, after the nth
// line, or once standard output has no reader (also while it waits for
// input that does not come); reads nothing for n <= 0.
// A descriptor in non-blocking mode is waited for, and a read that fails
// counts as the end of input. A line being read takes at most about
// kMaxEchoLine bytes and one read of memory. A line longer than
// kMaxEchoLine, or one that
// cannot get the memory, ends the run with one line on standard error
// ("STDIN_ECHO: line <k> of standard input is longer than 67108864 bytes."
// or "...: not enough memory for line <k> of standard input.") and
// kFailedRunExitStatus. Standard input that reads the very file standard
// output writes (which would be echoed without end) is refused before
// anything is read: "STDIN_ECHO: standard input is the file of standard
// output." and kUsageExitStatus. A harness that writes more than a pipe
// takes before it reads waits for ever with the tool; one that writes and
// reads at once gets every line back.
void StdinEcho(MessageWriter& w, std::int64_t n);

// --- Replay: a scenario the harness author writes.

// The environment variable that names the transcript REPLAY plays.
inline constexpr char kScriptVariable[] = "VARNLET_SCRIPT";

// Plays the transcript file that VARNLET_SCRIPT names (the steps of
// tools/transcript/transcript.h) n times, once when n <= 0: each write step in
// one write, each message step through the writer with the message time (so
// VARNLET_TIME fixes it), each pause until its deadline from the start of the
// run, each close, exit and signal as the step says. A read step reads and
// drops standard input through a small buffer until its count or the end of
// input (an error reading, or no descriptor 0, counts as the end), waiting for
// it with poll(2) (a descriptor that is not blocking is not spun on); closing
// standard input leaves /dev/null in its place. A hold step makes its exit or
// signal come at once while a holder process (in the tool's process group)
// keeps standard output and standard error open its milliseconds more; with no
// process to be had, the tool waits them out itself before it ends, so the end
// of the streams comes as late but the status comes late too. Returns (exit
// status 0) when the last play ends without an exit or signal step; an exit or
// signal step ends the run at its first play. The file is read a line at a time
// and checked to its end before anything is written; parsed steps beyond a
// budget are not kept, and each play then reads the file again, so memory
// follows the longest line. A transcript that cannot be had (VARNLET_SCRIPT
// unset or empty, a file that cannot be read, a line longer than
// transcript::kMaxLineSize or that is not a step, no steps) is refused with one
// line "REPLAY: ..." on standard error naming the variable, or the file and the
// line and what is wrong, and kUsageExitStatus; a message without memory for
// its line, with one line and kNoMemoryExitStatus. Once no stream has a reader,
// the play stops, pauses and reads included, and the run ends as the transcript
// ends, without its hold.
void Replay(MessageWriter& w, std::int64_t n);

}  // namespace tools::varnlet
