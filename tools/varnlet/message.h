// Building and writing the tool's output messages, one JSON line each.
//
// Every scenario makes its messages here: the version and the timestamp
// each one carries (the clock that VARNLET_TIME fixes included), the one
// record that the lines of a long scenario are made from, and the writer
// of a whole message line on the tool's one Line (line.h).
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
#include "tools/varnlet/numbered.h"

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

// The record that the scenarios make their messages in, one after the
// other: each sets the body, resources and error details it needs and
// renews the rest. Keeping one record keeps its storage, so a long scenario
// allocates nothing per line. Main thread only; never freed.
outputmessage::OutputMessage& TheMessage();

// Makes TheMessage() a message with only the body "<prefix><n><suffix>"
// (no resources, no error details) and returns it; its version and time are
// left for RenewOutputMessage. Main thread only.
inline outputmessage::OutputMessage& SetBodyOnly(std::string_view prefix, std::int64_t n,
                                                 std::string_view suffix) {
  outputmessage::OutputMessage& msg = TheMessage();
  SetNumbered(msg.body, prefix, n, suffix);
  msg.resource_body.clear();
  msg.error.reset();
  return msg;
}

// Encodes `msg` (OutputMessage::PutJSON) into the tool's one line
// (TheLine()) and writes the JSON text and one line feed to `stream` in a
// single Write, which an FdWriter turns into one write(2). Returns the
// write's error (the encoding of these records cannot fail); there is no
// retry. Main thread only.
orchard::platform::errors::Error WriteOutputMessage(orchard::platform::io::Writer& stream,
                                                    const outputmessage::OutputMessage& msg);

}  // namespace tools::varnlet
