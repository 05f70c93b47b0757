// Transcripts: what a program wrote on each stream, with the pauses between
// the writes and how it ended, as JSON lines of steps.
//
// varnlet's REPLAY scenario plays a transcript, and varnlet-record writes
// one while it runs a program: a harness author records a program once and
// replays it in tests. This file holds the steps and the parser, a pure
// function of the file's text, so that tests and the fuzz target call it
// directly.
//
// One line is one step, an object with exactly one member:
//   {"out": "text"} / {"err": "text"}   the text's UTF-8 bytes in one write
//   {"out_base64": "..."} / {"err_base64": "..."}
//                                       the bytes that standard base64
//                                       (padding required, canonical) gives,
//                                       in one write
//   {"sleep_ms": N}                     a pause of N ms, 0 to kMaxSleepMs
//   {"read": N}                         up to N bytes of standard input read
//                                       and dropped, waiting until they come
//                                       or input ends; N 0 to kMaxReadBytes
//   {"read": "all"}                     standard input read to its end
//   {"close": "stdin"|"stdout"|"stderr"}
//                                       the stream closed
//   {"exit": N}                         the end, with exit status 0 to 255
//   {"signal": N}                       the end, by a signal whose default
//                                       action ends a process
//   {"hold_ms": N}                      right after "exit" or "signal" only,
//                                       and then the last step: the
//                                       streams' end comes N ms after the
//                                       ending, 0 to kMaxSleepMs
//   {"message": {"stream": "stdout"|"stderr", "body": "...",
//                "resource_body": [{"name": "...", "description": "...",
//                                   "int_data": N}, ...],
//                "error_details": {"error": "...", "context": "..."}}}
//                                       an output message written by the
//                                       tool's encoder, with the tool's
//                                       timestamp; only "stream" is required
// Lines of blanks only (spaces, tabs, a carriage return) are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orchard/platform/process/signals.h"
#include "tools/outputmessage/outputmessage.h"

namespace tools::transcript {

// The longest pause a step takes: an hour.
inline constexpr std::int64_t kMaxSleepMs = 3600000;

// The most bytes a read step takes: 2^53 - 1, the largest integer every
// JSON reader holds exactly.
inline constexpr std::int64_t kMaxReadBytes = (std::int64_t{1} << 53) - 1;

// The number of a read step that reads standard input to its end.
inline constexpr std::int64_t kReadAll = -1;

// The longest line a player reads, its line feed not counted: 64 MiB. A
// transcript is read a line at a time, so this bounds a step, not the file;
// the recorder's longest line (a 64 KiB read with every byte escaped) is far
// below it.
inline constexpr std::size_t kMaxLineSize = std::size_t{64} << 20;

// The most memory the resources of one message step take once parsed, as
// much as the longest line: a line of empty resources ("{},") would take
// some 24 times its size. A message with more is refused with
// ParseError::too_large.
inline constexpr std::size_t kMaxParsedResources = kMaxLineSize;

// What a step does.
enum class StepKind {
  kWrite,    // writes its bytes to its stream in one write
  kSleep,    // pauses for `number` milliseconds
  kRead,     // reads and drops `number` bytes of standard input, or all of
             // it for kReadAll
  kClose,    // closes its stream
  kExit,     // ends the process with exit status `number`
  kSignal,   // ends the process by signal `number`
  kHold,     // after a kExit or kSignal step: the output streams stay open
             // `number` milliseconds after the ending
  kMessage,  // writes message `offset` of Transcript::messages to its stream, as the
             // tool writes a message
};

// One step. Plain data: the bytes of a write and the message of a message
// step live in the Transcript, so a transcript of many steps is a few
// allocations.
struct Step {
  StepKind kind = StepKind::kWrite;
  int fd = 1;               // kWrite, kClose, kMessage: 1 standard output, 2 standard
                            // error; kClose, kRead: 0 standard input
  std::size_t offset = 0;   // kWrite: where its bytes start in Transcript::bytes;
                            // kMessage: its message's index in Transcript::messages
  std::size_t size = 0;     // kWrite: how many bytes
  std::int64_t number = 0;  // kSleep, kHold: milliseconds; kRead: bytes or kReadAll;
                            // kExit: the status; kSignal: the signal
};

// The bytes of a transcript's writes, in one buffer that is not cleared
// when made, since the parser fills it. Thread-compatible.
class WriteBytes {
 public:
  WriteBytes() = default;
  // Room for `capacity` bytes, holding none yet.
  explicit WriteBytes(std::size_t capacity)
      : data_(std::make_unique_for_overwrite<char[]>(capacity)), capacity_(capacity) {}

  char* Data() { return data_.get(); }
  std::size_t Size() const { return size_; }
  std::size_t Capacity() const { return capacity_; }
  std::string_view View() const { return {data_.get(), size_}; }
  // Says how many of the bytes are in use (REQUIRES: size <= Capacity()).
  void SetSize(std::size_t size) { size_ = size; }
  // Makes room for at least `more` bytes after the ones in use, keeping
  // them; the capacity at least doubles when it grows.
  void Reserve(std::size_t more);

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// A parsed transcript: its steps in order, never empty, none after a kExit
// or kSignal step but at most one kHold step, which comes only there.
struct Transcript {
  WriteBytes bytes;  // every write's bytes, one after the other
  std::vector<outputmessage::OutputMessage> messages;  // the message steps' contents
  std::vector<Step> steps;

  // The bytes of write step `step`.
  std::string_view Bytes(const Step& step) const {
    return bytes.View().substr(step.offset, step.size);
  }

  // Drops every step, keeping the storage for the next ones.
  void Clear() {
    bytes.SetSize(0);
    messages.clear();
    steps.clear();
  }
};

// Why a transcript was refused: the line (from 1; 0 for the transcript as a
// whole) and what is wrong with it, e.g. `unknown step "foo"`.
struct ParseError {
  std::size_t line = 0;
  std::string what;
  // Whether the line is refused for the memory it would take once parsed
  // (more than kMaxParsedResources of resources), not for its text.
  bool too_large = false;
};

// Parses a transcript a line at a time, for a reader that never holds the
// whole file: each line's step is appended to a Transcript, which the caller
// may Clear() between lines to hold one step at a time. Thread-compatible.
class StepParser {
 public:
  // Appends the steps to `out`, which must outlive the parser.
  explicit StepParser(Transcript& out) : out_(out) {}

  // Parses the next line of the file (without its line feed): a blank line
  // is skipped, a step is appended to the transcript. Returns why the line
  // is refused, with its number, and the transcript is then unspecified: a
  // line that is not a step, a step after an ending (but one "hold_ms"
  // right after it), a "hold_ms" anywhere else.
  // Grows out.bytes where it has no room for the line's bytes.
  std::optional<ParseError> Line(std::string_view line);

  // Says whether the lines parsed make a transcript: the refusal "no steps"
  // (line 0) when none held a step.
  std::optional<ParseError> End() const;

  // The number of the last line given to Line, from 1.
  std::size_t LineNumber() const { return line_number_; }

 private:
  Transcript& out_;
  std::size_t line_number_ = 0;
  std::size_t steps_ = 0;
  // The step that ended the transcript ("exit", "signal" or "hold_ms"
  // after one of them); empty before.
  std::string_view ended_by_;
};

// Parses the text of a transcript file into `out` (replacing what it held):
// the writes' bytes go to one buffer the size of the text, so that a
// transcript takes one allocation for them and a step a line. Keeps the
// storage `out` holds where it is large enough (out.bytes with a capacity of
// text.size(), the capacity of out.steps), so that a caller can make it
// ready beforehand.
// Returns nothing when every line is a valid step and there is at least
// one; otherwise the first line that is not, and `out` is unspecified.
// Strings take the whole JSON string syntax, \u escapes and surrogate
// pairs included; a number is taken where its value is an integer in
// range, as JSON Schema's integer (1.0, 1e3, 150e-1); a lone surrogate, a
// raw byte that is not UTF-8, a duplicate member, a number that is not an
// integer in range (1.5, an overflow), base64 that is not in its canonical
// form ("/x==") and any member the step does not take are refused. Safe
// from any thread.
std::optional<ParseError> Parse(std::string_view text, Transcript& out);

// Whether the default action of signal `n` ends the process, the signals a
// signal step takes: orchard::platform::process::SignalEndsProcess. Safe
// from any thread.
inline bool EndsTheProcess(std::int64_t n) {
  return orchard::platform::process::SignalEndsProcess(n);
}

}  // namespace tools::transcript
