// A program on the libraries for setid_test, which runs it as a set-user-id
// and a set-group-id program: it starts as every such program does, with
// grove::Init, and waits until the launch logger has finished. Its first
// argument is the folder that holds the marker directories, its second the
// system log socket. It writes its real and effective ids, so that the test
// can tell whether the system honoured the set-id bits.
#include <unistd.h>

#include <cstdio>

#include "orchard/base/grove/grove.h"
#include "orchard/base/toollog/settings.h"
#include "orchard/base/toollog/toollog.h"
#include "orchard/platform/process/process.h"

int main(int argc, char** argv) {
  namespace toollog = orchard::base::toollog;
  if (argc != 3) return 2;
  toollog::Settings& settings = toollog::ActiveSettings();
  settings.marker_base = argv[1];
  settings.syslog_endpoints = {argv[2]};
  orchard::base::grove::Init();
  toollog::SyslogOnStartDone().Wait();
  std::printf("uid=%u euid=%u gid=%u egid=%u\n", static_cast<unsigned>(::getuid()),
              static_cast<unsigned>(::geteuid()), static_cast<unsigned>(::getgid()),
              static_cast<unsigned>(::getegid()));
  // Ends at once, as the tool does: a set-id process may not be inspected,
  // so a sanitizer build's leak check at exit could only fail.
  orchard::platform::process::Exit(0);
}
