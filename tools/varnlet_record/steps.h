// The recorder's transcript as it is written: each read of the command's
// output becomes a step on the file as it arrives, so that memory stays flat
// however long the command writes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "orchard/platform/errors/errors.h"
#include "orchard/platform/fs/replace.h"

namespace tools::varnlet_record {

// The clock of the steps' times.
using Clock = std::chrono::steady_clock;

// The most bytes of one read of the command's output, and so of one write
// step: its line holds at most 4/3 of this and a few bytes more (base64
// where JSON escapes would be longer), well under what a reader of
// transcripts takes on one line.
inline constexpr std::size_t kMaxWriteStep = std::size_t{64} * 1024;

// How long before the command ends a stream may reach its end and still be
// taken as closed by the command's ending rather than on purpose (and so get
// no close step).
inline constexpr std::chrono::milliseconds kCloseGrace{50};

// Writes the steps of one recording to a Replacement, in order, with the
// pauses between them as sleep steps (whole milliseconds, rounded from the
// start, so that rounding never adds up over a long run). A stream's end is
// held back until it is known to have come more than kCloseGrace before the
// command's; the steps after it are held with it, up to kMaxHeld bytes,
// past which the end is written as a close step at once.
//
// A transcript has no step after its ending but a hold: writes that come
// once the command has ended (from a descendant that holds its streams) are
// written at the command's end, just before the ending, and the time the
// streams stayed open after it becomes a hold step. Thread-compatible.
class StepWriter {
 public:
  // The most bytes of writes held behind a stream's end.
  static constexpr std::size_t kMaxHeld = std::size_t{1024} * 1024;

  // Steps to `file`, for a command started at `start`. `file` must outlive
  // this.
  StepWriter(orchard::platform::fs::Replacement& file, Clock::time_point start)
      : file_(file), start_(start) {}

  // The command wrote `bytes` (at most kMaxWriteStep) on `fd` (1 or 2) at
  // `at`.
  void Write(Clock::time_point at, int fd, std::string_view bytes);

  // The command's stream `fd` reached its end at `at`. Once the command has
  // ended (Exited), nothing: the hold step tells how long the streams
  // stayed open.
  void Close(Clock::time_point at, int fd);

  // The command ended at `at` (no earlier than any step given so far); its
  // wait status comes with End. A held stream end less than kCloseGrace
  // before `at` gets no close step; the rest of what is held is written.
  // From now on each write is placed at `at`.
  void Exited(Clock::time_point at);

  // Writes what is held behind a stream's end that came kCloseGrace or more
  // before `now` (the command's end cannot come before `now`).
  void Settle(Clock::time_point now);

  // How long after `now` the next held stream end is settled; none when
  // nothing is held.
  std::optional<std::chrono::milliseconds> UntilSettled(Clock::time_point now) const;

  // Ends the transcript: the command ended with wait status `status`, at
  // the time given to Exited or, when it was not called, at `end` (as
  // Exited(end) would); its streams stayed open until `end`. Writes the
  // pause to the command's end, the exit or signal step, and, when `end`
  // came more than kCloseGrace after the command's end, a hold step of the
  // time between them (whole milliseconds, rounded from the start as the
  // pauses are; at most transcript::kMaxSleepMs). Writes everything out and
  // returns the first failure of a write to the file (after which nothing
  // more was written), or none.
  orchard::platform::errors::Error End(Clock::time_point end, int status);

 private:
  struct Held {
    Clock::time_point at;
    int fd;
    bool close;
    std::string bytes;
  };

  // The milliseconds from the start to `at`, rounded.
  std::int64_t MsOf(Clock::time_point at) const;
  // Appends the sleep steps up to `at`.
  void PauseUntil(Clock::time_point at);
  // Appends the step (a close with `close`, else a write of `bytes`), with
  // the pause before it.
  void Append(Clock::time_point at, int fd, bool close, std::string_view bytes);
  void Append(const Held& held) { Append(held.at, held.fd, held.close, held.bytes); }
  // Hands the text gathered so far to the file once there is enough of it,
  // or always with `all`.
  void Flush(bool all);

  orchard::platform::fs::Replacement& file_;
  Clock::time_point start_;
  std::int64_t written_ms_ = 0;
  std::string text_;
  std::deque<Held> held_;  // a close first, when not empty
  std::size_t held_bytes_ = 0;
  std::optional<Clock::time_point> exited_;  // when the command ended, once known
  orchard::platform::errors::Error failure_;
};

}  // namespace tools::varnlet_record
