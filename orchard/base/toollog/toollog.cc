// The package's initialisation and its start-up function.
#include "orchard/base/toollog/toollog.h"

#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "orchard/base/flag/flag.h"
#include "orchard/base/toollog/internal.h"
#include "orchard/platform/callstack/callstack.h"
#include "orchard/platform/panic/panic.h"

namespace orchard::base::toollog {
namespace {

// What the package initialisation makes. Never destroyed: the background
// task may still raise the signal while the process ends.
struct Package {
  bool* syslogOnStart = nullptr;
  Signal syslogOnStartDone;
  std::once_flag syslogOnStartDoneOnce;
};

Package* package = nullptr;  // constant-initialised; set by InitPackage

Package& pkg() {
  if (package == nullptr) platform::panic::Raise("toollog used before toollog.InitPackage");
  return *package;
}

// The body of the background task, which owns the record. Nothing may leave
// it: the logger never changes how the program ends.
void runSyslogOnStart(Log entry) noexcept {
  try {
    SyslogOnStart(std::move(entry));
  } catch (...) {
  }
}

}  // namespace

void InitPackage() {
  if (package != nullptr) return;
  // Named as the package's initialisation, so the flag's import path is
  // this package's.
  platform::callstack::Frame frame("orchard/base/toollog.init");
  auto* made = new Package;
  made->syslogOnStart = flag::Bool("syslog_on_start", true, kSyslogOnStartUsage);
  package = made;
}

void raiseDone() {
  Package& p = pkg();
  std::call_once(p.syslogOnStartDoneOnce, [&p] { p.syslogOnStartDone.Raise(); });
}

const Signal& syslogOnStartDone() { return pkg().syslogOnStartDone; }

void Init() {
  if (!*pkg().syslogOnStart) {
    raiseDone();
    return;
  }
  Log entry = Entry(settings().args());
  try {
    std::thread(runSyslogOnStart, std::move(entry)).detach();
  } catch (const std::exception&) {
    // No task could be started: the launch goes unrecorded, silently.
  }
}

}  // namespace orchard::base::toollog
