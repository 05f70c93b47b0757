// The package's initialisation and its start-up function.
#include "orchard/base/toollog/toollog.h"

#include <exception>
#include <utility>
#include <vector>

#include "orchard/base/build/build.h"
#include "orchard/base/flag/flag.h"
#include "orchard/base/toollog/internal/logger.h"
#include "orchard/platform/callstack/callstack.h"
#include "orchard/platform/panic/panic.h"
#include "orchard/platform/task/task.h"

namespace orchard::base::toollog {

// What the package initialisation makes. Never destroyed: the background
// task may still raise the signal while the process ends.
struct Package {
  bool* syslog_on_start = nullptr;
  platform::sync::Signal syslog_on_start_done;
};

namespace {

// Packages that a LoggerSaver replaced, kept reachable.
std::vector<Package*>& RetiredPackages() {
  static auto* const kRetired = new std::vector<Package*>();
  return *kRetired;
}

Package* package = nullptr;  // constant-initialised; set by InitPackage

Package& Pkg() {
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
  if (package != nullptr) return;
  // Named as the package's initialisation, so the flag's import path is
  // this package's.
  platform::callstack::Frame frame("orchard/base/toollog.init");
  auto* made = new Package;
  made->syslog_on_start = flag::Bool("syslog_on_start", true, kSyslogOnStartUsage);
  package = made;
}

void RaiseDone() { Pkg().syslog_on_start_done.Raise(); }

const platform::sync::Signal& SyslogOnStartDone() { return Pkg().syslog_on_start_done; }

LoggerSaver::LoggerSaver()
    : settings_(ActiveSettings()), build_target_(build::build_target), fresh_(new Package) {
  fresh_->syslog_on_start = Pkg().syslog_on_start;
}

LoggerSaver::~LoggerSaver() {
  ActiveSettings() = std::move(settings_);
  build::build_target = std::move(build_target_);
  // A new package with a lowered signal; the old one stays, never destroyed,
  // as anything that was handed its signal may still look at it.
  RetiredPackages().push_back(package);
  package = fresh_;
}

void Init() {
  if (!*Pkg().syslog_on_start) {
    RaiseDone();
    return;
  }
  Log entry = Entry(ActiveSettings().args());
  try {
    platform::task::Start(
        [entry = std::move(entry)]() mutable { RunSyslogOnStart(std::move(entry)); });
  } catch (const std::exception&) {
    // No task could be started: the launch goes unrecorded, silently.
  }
}

}  // namespace orchard::base::toollog
