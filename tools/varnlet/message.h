// Building and writing the tool's output messages, one JSON line each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orchard/platform/clock/clock.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/io/io.h"
#include "tools/outputmessage/outputmessage.h"

namespace tools::varnlet {

// The format version every message carries.
inline constexpr std::string_view kFormatVersion = "0.0.1";

// Returns a new message with Version kFormatVersion, Timestamp the current
// wall-clock time in the local zone, and the given body, resources (an
// empty list for none) and error details (nullopt for none). Safe from any
// thread.
outputmessage::OutputMessage BuildOutputMessage(
    std::string body, std::vector<outputmessage::FakeResource> resource_body,
    std::optional<outputmessage::ErrorDetail> error_detail);

// Makes `msg` a new message with the content it holds: sets Version to
// kFormatVersion and Timestamp to the current wall-clock time in the local
// zone, as BuildOutputMessage does, and leaves body, resources and error
// details as they are. Lets a writer of many messages keep one record and
// its storage. Safe from any thread for a record of the caller's own.
void RenewOutputMessage(outputmessage::OutputMessage& msg);

// Fixes the time of every message built from now on at the instant
// `seconds` since the epoch, shown in the local zone (the clock's offset at
// that instant), as the environment variable VARNLET_TIME asks; nullopt lets
// the clock run again. Call on the main thread before any message is built,
// or in a test with no message being built.
void FixMessageTime(std::optional<std::int64_t> seconds);

// The time that RenewOutputMessage gives a message now: the fixed instant
// when there is one, the current wall-clock time otherwise.
orchard::platform::clock::Time MessageTime();

// The JSON text of a message with only `body`, version and time set as
// BuildOutputMessage sets them, without a line ending: the valid line that
// the hazard scenarios bend. Built in room measured from `body` (about its
// size, whatever its length), with room left for one more byte, so that
// appending the line feed does not copy the text. Throws std::bad_alloc
// when that room cannot be had. Safe from any thread.
std::string BodyMessageText(std::string body);

// Encodes `msg` (as OutputMessage::MarshalJSON does) and writes the JSON
// text and one line feed to `stream` in a single Write, which an FdWriter turns into
// one write(2). Returns the write's error (the encoding of these records
// cannot fail); there is no retry. Encodes into a per-thread buffer that is
// reused from one message to the next, without filling it first. Safe from
// any thread.
orchard::platform::errors::Error WriteOutputMessage(orchard::platform::io::Writer& stream,
                                                    const outputmessage::OutputMessage& msg);

}  // namespace tools::varnlet
