// Building the launch record and its texts.
#include <fmt/format.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "orchard/base/build/build.h"
#include "orchard/base/toollog/internal/logger.h"
#include "orchard/base/toollog/toollog.h"
#include "orchard/platform/strconv/strconv.h"

namespace orchard::base::toollog {
namespace {

using platform::strconv::Quote;

// Rounds down, unlike duration_cast, which rounds toward zero: 1.5 seconds before the epoch gives
// -2, not -1.
std::int64_t UnixSeconds(std::chrono::system_clock::time_point t) {
  return std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
}

}  // namespace

// The record's argv comes from the caller and not from settings.args(), where SyslogMessage gets
// the program name.
Log Entry(std::vector<std::string> args, const Settings& settings) {
  Log t;
  t.host_name = settings.host_name();
  t.log_timestamp = UnixSeconds(settings.now());
  // User ids above 2147483647 turn negative: 4294967294 is recorded as -2.
  t.uid = static_cast<std::int32_t>(settings.uid());
  t.log_path = build::build_target.Value();
  t.build_timestamp = build::TimeUnixSeconds();
  t.version = std::to_string(build::CL());
  t.language = kLanguage;
  t.argv = std::move(args);
  t.os = "MAC_OS";
  return t;
}

// Values are quoted so that blanks and quotation marks inside them cannot be taken for the end of
// a field; os is written bare and so has to be a plain word.
std::string Message(const Log& t, bool with_args) {
  std::string text = fmt::format(
      "host_name: {} language: {} log_timestamp: {} uid: {} log_path: {} build_timestamp: {} "
      "version: {} logger: \"syslog_{}\" os: {}",
      Quote(t.host_name), Quote(t.language), t.log_timestamp, t.uid, Quote(t.log_path),
      t.build_timestamp, Quote(t.version), kLanguage, t.os);
  if (with_args) {
    std::string joined;
    // Each piece starts with "argv: ", so joined is empty only before the first argument, even
    // when that argument is an empty string.
    for (const std::string& arg : t.argv) {
      if (!joined.empty()) joined += ' ';
      joined += "argv: ";
      platform::strconv::AppendQuoted(joined, arg);
    }
    // Also with no arguments at all: the text then ends with this blank.
    text += ' ';
    text += joined;
  }
  for (const MetaDataEntry& entry : t.meta_data) {
    text += fmt::format(" meta_data < key: {} value: {} >", Quote(entry.key), Quote(entry.value));
  }
  return text;
}

namespace internal {

std::string SyslogMessage(const Log& t, const Settings& settings) {
  std::vector<std::string> args = settings.args();
  std::string program = args.empty() ? "" : args.front();
  std::string tag = fmt::format("{}[{}]: ", program, settings.pid());
  // Passing false leaves out the arguments, but meta data entries still go into the line.
  return fmt::format("<{}>{}ToolLogProto sluice_tag=magpie_initgrove {}", settings.priority, tag,
                     Message(t, false));
}

}  // namespace internal

}  // namespace orchard::base::toollog
