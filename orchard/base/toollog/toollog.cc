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
namespace {

using internal::PackageState;
using internal::PackageStateSlot;

// The package state, which every operation but InitPackage requires.
PackageState& InitializedState() {
  PackageState* state = PackageStateSlot();
  if (state == nullptr) platform::panic::Raise("toollog used before toollog.InitPackage");
  return *state;
}

// The body of the background task, which owns the record and its settings.
// Nothing may leave it: the logger never changes how the program ends.
void RunSyslogOnStart(Log entry, const Settings& settings) noexcept {
  try {
    SyslogOnStart(std::move(entry), settings);
  } catch (...) {
  }
}

}  // namespace

namespace internal {

PackageState*& PackageStateSlot() {
  static PackageState* state = nullptr;  // constant-initialised
  return state;
}

void RaiseDone() { InitializedState().syslog_on_start_done.Raise(); }

}  // namespace internal

void InitPackage() {
  if (PackageStateSlot() != nullptr) return;
  // Named as the package's initialisation, so the flag's import path is
  // this package's.
  platform::callstack::Frame frame("orchard/base/toollog.init");
  auto* made = new PackageState;
  made->syslog_on_start =
      flag::Bool("syslog_on_start", internal::kLinkedSyslogOnStartDefault, kSyslogOnStartUsage);
  PackageStateSlot() = made;
}

const platform::sync::Signal& SyslogOnStartDone() {
  return InitializedState().syslog_on_start_done;
}

void Init() { Start(Settings::Defaults()); }

void Start(Settings settings) {
  if (!*InitializedState().syslog_on_start) {
    internal::RaiseDone();
    return;
  }
  Log entry = Entry(settings.args(), settings);
  const bool started =
      platform::task::Start([entry = std::move(entry), settings = std::move(settings)]() mutable {
        RunSyslogOnStart(std::move(entry), settings);
      });
  // Without a task the launch goes unrecorded, silently, and whoever waits
  // for the logger is told it is done.
  if (!started) internal::RaiseDone();
}

}  // namespace orchard::base::toollog
