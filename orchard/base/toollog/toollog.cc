// The package's initialisation and its start-up function.
#include "orchard/base/toollog/toollog.h"

#include <utility>

#include "orchard/base/flag/flag.h"
#include "orchard/base/toollog/internal/linked_default.h"
#include "orchard/base/toollog/internal/logger.h"
#include "orchard/platform/callstack/callstack.h"
#include "orchard/platform/panic/panic.h"
#include "orchard/platform/task/task.h"

namespace orchard::base::toollog {

Package*& ThePackage() {
  static Package* package = nullptr;  // constant-initialised; set by InitPackage
  return package;
}

namespace {

Package& Pkg() {
  Package* package = ThePackage();
  if (package == nullptr) platform::panic::Raise("toollog used before toollog.InitPackage");
  return *package;
}

// The body of the background task, which owns the record. Nothing may leave
// it: the logger never changes how the program ends.
void RunSyslogOnStart(Log entry) noexcept {
  try {
    SyslogOnStart(std::move(entry));
  } catch (...) {
  }
}

}  // namespace

void InitPackage() {
  if (ThePackage() != nullptr) return;
  // Named as the package's initialisation, so the flag's import path is
  // this package's.
  platform::callstack::Frame frame("orchard/base/toollog.init");
  auto* made = new Package;
  made->syslog_on_start = flag::Bool("syslog_on_start", internal::kLinkedSyslogOnStartDefault,
                                      kSyslogOnStartUsage);
  ThePackage() = made;
}

void RaiseDone() { Pkg().syslog_on_start_done.Raise(); }

const platform::sync::Signal& SyslogOnStartDone() { return Pkg().syslog_on_start_done; }

void Init() {
  if (!*Pkg().syslog_on_start) {
    RaiseDone();
    return;
  }
  Log entry = Entry(ActiveSettings().args());
  if (!platform::task::Start(
          [entry = std::move(entry)]() mutable { RunSyslogOnStart(std::move(entry)); })) {
    // No task could be started: the launch goes unrecorded, silently, and
    // whoever waits for the logger is told it is done.
    RaiseDone();
  }
}

}  // namespace orchard::base::toollog
