/*
 * Builds a dated line in local time and writes it to standard error as one string.
 */
#include "orchard/platform/stdlog/stdlog.h"

#include <fmt/format.h>

#include "orchard/platform/io/io.h"

namespace orchard::platform::stdlog {

std::string FormatLine(std::time_t when, std::string_view message) {
  std::tm local{};
  ::localtime_r(&when, &local);
  // tm_year counts from 1900 and tm_mon from 0, so June 2021 is held as 121 and 5.
  std::string line = fmt::format("{:04d}/{:02d}/{:02d} {:02d}:{:02d}:{:02d} {}",
                                 local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                 local.tm_hour, local.tm_min, local.tm_sec, message);
  // An empty message leaves the line ending in a space, so it gets a line feed too.
  if (line.empty() || line.back() != '\n') line.push_back('\n');
  return line;
}

void Print(std::string_view message) {
  (void)io::Stderr().Write(FormatLine(std::time(nullptr), message));
}

}  // namespace orchard::platform::stdlog
