// The standard logger: dated lines on standard error.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace orchard::platform::stdlog {

// The line Print writes for `message` at `when` in the local time zone:
// "YYYY/MM/DD hh:mm:ss " + message, with a line feed added unless the
// message already ends with one.
std::string FormatLine(std::time_t when, std::string_view message);

// Writes FormatLine(now, message) to standard error in one write; write
// errors are ignored. Safe from any thread.
void Print(std::string_view message);

}  // namespace orchard::platform::stdlog
