/*
 * Binds the callable sources, which the header's initialisers leave empty; calling one that is
 * still empty in a hand-built Settings throws std::bad_function_call.
 */
#include "orchard/base/toollog/settings.h"

#include "orchard/platform/process/process.h"

namespace orchard::base::toollog {

Settings Settings::Defaults() {
  namespace process = platform::process;
  Settings s;
  s.host_name = process::Hostname;
  s.now = [] { return std::chrono::system_clock::now(); };
  s.uid = process::Uid;
  s.privileged = process::Privileged;
  s.args = [] { return process::Args(); };
  s.pid = process::Pid;
  s.dial = platform::net::DialUnix;
  return s;
}

}  // namespace orchard::base::toollog
