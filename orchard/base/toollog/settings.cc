#include "orchard/base/toollog/settings.h"

#include "orchard/platform/process/process.h"

namespace orchard::base::toollog {

Settings Settings::Defaults() {
  namespace process = platform::process;
  Settings s;
  s.hostName = process::Hostname;
  s.now = [] { return std::chrono::system_clock::now(); };
  s.uid = process::Uid;
  s.args = [] { return process::Args(); };
  s.pid = process::Pid;
  s.dial = platform::net::DialUnix;
  return s;
}

Settings& settings() {
  static Settings* const s = new Settings(Settings::Defaults());
  return *s;
}

}  // namespace orchard::base::toollog
