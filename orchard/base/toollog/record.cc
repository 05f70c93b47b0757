// Building the launch record and its texts.
#include <fmt/format.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "orchard/base/build/build.h"
#include "orchard/base/toollog/internal.h"
#include "orchard/base/toollog/toollog.h"
#include "orchard/platform/strconv/strconv.h"

namespace orchard::base::toollog {
namespace {

using platform::strconv::Quote;

std::int64_t UnixSeconds(std::chrono::system_clock::time_point t) {
  return std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
}

}  // namespace

Log Entry(std::vector<std::string> args) {
  const Settings& s = settings();
  Log t;
  t.HostName = s.hostName();
  t.LogTimestamp = UnixSeconds(s.now());
  t.Uid = static_cast<std::int32_t>(s.uid());
  t.LogPath = build::_BUILD_TARGET.value();
  t.BuildTimestamp = build::TimeUnixSeconds();
  t.Version = std::to_string(build::CL());
  t.Language = s.language;
  t.Argv = std::move(args);
  t.Os = "MAC_OS";
  return t;
}

std::string Message(const Log& t, bool withArgs) {
  std::string text = fmt::format(
      "host_name: {} language: {} log_timestamp: {} uid: {} log_path: {} build_timestamp: {} "
      "version: {} logger: \"syslog_{}\" os: {}",
      Quote(t.HostName), Quote(t.Language), t.LogTimestamp, t.Uid, Quote(t.LogPath),
      t.BuildTimestamp, Quote(t.Version), settings().language, t.Os);
  if (withArgs) {
    std::string joined;
    for (const std::string& arg : t.Argv) {
      if (!joined.empty()) joined += ' ';
      joined += "argv: ";
      platform::strconv::AppendQuoted(joined, arg);
    }
    // Also with no arguments at all: the text then ends with this blank.
    text += ' ';
    text += joined;
  }
  for (const MetaDataEntry& entry : t.MetaData) {
    text += fmt::format(" meta_data < key: {} value: {} >", Quote(entry.Key), Quote(entry.Value));
  }
  return text;
}

std::string syslogMessage(const Log& t) {
  const Settings& s = settings();
  std::vector<std::string> args = s.args();
  std::string program = args.empty() ? "" : args.front();
  std::string tag = fmt::format("{}[{}]: ", program, s.pid());
  return fmt::format("<{}>{}ToolLogProto sluice_tag=magpie_initgrove {}", s.priority, tag,
                     Message(t, false));
}

}  // namespace orchard::base::toollog
