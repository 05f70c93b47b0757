// The lines that the hazard scenarios write and bend, and their one way of
// refusing a number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "orchard/platform/io/io.h"

namespace tools::varnlet {

// `prefix`, `n` in decimal and `suffix`: the format texts' "%d".
std::string Numbered(std::string_view prefix, std::int64_t n, std::string_view suffix);

// The JSON text, without a line ending, of the message with the body "An
// output message: <i>." and of the one with "A status message: <i>.", each
// with the time of the call.
std::string OutputText(std::int64_t i);
std::string StatusText(std::int64_t i);

// Writes `text` to `stream` in one Write and ignores a failure, as every
// scenario does.
void WriteIgnoringFailure(orchard::platform::io::Writer& stream, std::string_view text);

// Refuses the number of `scenario`: writes "<scenario>: -b <n> is out of
// range: <takes>.\n" to standard error and ends the process with
// kRefusedNumberExitStatus. Call before the scenario writes anything.
[[noreturn]] void RefuseNumber(std::string_view scenario, std::int64_t n, std::string_view takes);

}  // namespace tools::varnlet
