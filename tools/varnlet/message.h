// Building and writing the tool's output messages, one JSON line each.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orchard/platform/errors/errors.h"
#include "orchard/platform/io/io.h"
#include "tools/testschema/testschema.h"

namespace orchard::tools::varnlet {

// The format version every message carries.
inline constexpr std::string_view kFormatVersion = "0.0.1";

// Returns a new message with Version kFormatVersion, Timestamp the current
// wall-clock time in the local zone, and the given body, resources (an
// empty list for none) and error details (nullopt for none). Safe from any
// thread.
testschema::OutputMessage BuildOutputMessage(std::string body,
                                             std::vector<testschema::FakeResource> resource_body,
                                             std::optional<testschema::ErrorDetail> error_detail);

// Encodes `msg` (OutputMessage::MarshalJSON) and writes the JSON text and
// one line feed to `stream` in a single Write, which an FdWriter turns into
// one write(2). Returns the encoding's error, with nothing written, or the
// write's error; there is no retry. Encodes into a per-thread buffer that is
// reused from one message to the next. Safe from any thread.
platform::errors::Error WriteOutputMessage(platform::io::Writer& stream,
                                           const testschema::OutputMessage& msg);

}  // namespace orchard::tools::varnlet
