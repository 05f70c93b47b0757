// A program on the libraries for setid_test, which runs it as a set-user-id
// and a set-group-id program: it initialises the libraries' packages as
// grove does, starts the launch logger as the start-up function does, with
// the program's settings (the real privilege check among them), and waits
// until the logger has finished. Only two settings are its own: its first
// argument is the folder that holds the marker directories, its second the
// system log socket. It writes its real and effective ids, so that the test
// can tell whether the system honoured the set-id bits.
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "orchard/base/grove/grove.h"
#include "orchard/base/toollog/settings.h"
#include "orchard/base/toollog/toollog.h"
#include "orchard/platform/process/process.h"

int main(int argc, char** argv) {
  namespace toollog = orchard::base::toollog;
  if (argc != 3) return 2;
  orchard::base::grove::InitPackage();
  toollog::Settings settings = toollog::Settings::Defaults();
  settings.marker_base = argv[1];
  settings.syslog_endpoints = {argv[2]};
  toollog::Start(std::move(settings));
  toollog::SyslogOnStartDone().Wait();
  std::printf("uid=%u euid=%u gid=%u egid=%u\n", static_cast<unsigned>(::getuid()),
              static_cast<unsigned>(::geteuid()), static_cast<unsigned>(::getgid()),
              static_cast<unsigned>(::getegid()));
  // Ends at once, as the tool does: a set-id process may not be inspected,
  // so a sanitizer build's leak check at exit could only fail.
  orchard::platform::process::Exit(0);
}
