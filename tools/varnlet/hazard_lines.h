// The lines that the hazard scenarios write and bend, and their one way of
// refusing a number.
//
// The hazards (hazards.h) write message lines that a consumer must survive
// next to the valid ones; each line starts as the encoder's text of a
// message in the tool's one Line (line.h), which the hazard bends and writes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "orchard/platform/io/io.h"
#include "tools/varnlet/line.h"

namespace tools::varnlet {

// Makes the message with only the body "<prefix><n><suffix>", with the time
// of the call, and encodes it into TheLine(), without a line ending; returns
// the line for the caller to bend and write. Main thread only.
Line& EncodeBodyLine(std::string_view prefix, std::int64_t n, std::string_view suffix);

// The line of the message with the body "An output message: <i>." and of
// the one with "A status message: <i>.", as EncodeBodyLine makes them.
Line& EncodeOutputLine(std::int64_t i);
Line& EncodeStatusLine(std::int64_t i);

// Writes `text` to `stream` in one Write and ignores a failure, as every
// scenario does.
void WriteIgnoringFailure(orchard::platform::io::Writer& stream, std::string_view text);

// Ends `line` with a line feed and writes it to `stream`, ignoring a
// failure.
void WriteLineIgnoringFailure(orchard::platform::io::Writer& stream, Line& line);

// Writes the text of `line` to `stream` in pieces cut at `cuts` (ascending
// positions inside the text), one Write per piece, with `pause` between two
// writes. A failed write is ignored; once the stream is gone nothing more
// is written or waited for.
void WriteInPieces(orchard::platform::io::Writer& stream, const Line& line,
                   std::span<const std::size_t> cuts, std::chrono::milliseconds pause);

// Waits n seconds when n > 0; until a signal ends the process when n <= 0.
void WaitSecondsOrForever(std::int64_t n);

// Ends the process by `signal` (one whose default action ends a process),
// with its default action and no core file: restores the default
// disposition, unblocks the signal and raises it. Returns only when the
// signal did not end the process.
void DieBySignal(int signal);

// Closes standard output or standard error (`fd` 1 or 2) for its reader,
// leaving /dev/null in its place, so that the next file the process opens
// does not take the number; writes to it go nowhere from then on.
void CloseStream(int fd);

// Refuses the number of `scenario`: writes "<scenario>: -b <n> is out of
// range: <takes>.\n" to standard error and ends the process with
// kRefusedNumberExitStatus. Call before the scenario writes anything.
[[noreturn]] void RefuseNumber(std::string_view scenario, std::int64_t n, std::string_view takes);

}  // namespace tools::varnlet
