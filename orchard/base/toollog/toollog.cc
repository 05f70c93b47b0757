// The package's initialisation, the program's state and the start of a
// logger.
#include "orchard/base/toollog/toollog.h"

#include <memory>
#include <utility>

#include "orchard/base/flag/flag.h"
#include "orchard/base/toollog/internal/linked_default.h"
#include "orchard/base/toollog/internal/logger.h"
#include "orchard/platform/callstack/callstack.h"
#include "orchard/platform/panic/panic.h"
#include "orchard/platform/task/task.h"

namespace orchard::base::toollog {
namespace {

// The program's state: empty until InitPackage makes it, then never
// replaced. Written only by InitPackage, on the main thread while packages
// initialise. Never destroyed: SyslogOnStartDone's signal must outlive every
// caller, also while the process ends.
std::shared_ptr<State>& ProgramStateHolder() {
  static auto* const kHolder = new std::shared_ptr<State>();
  return *kHolder;
}

// The body of the background task, which owns the record, its settings and
// a share of the state. Nothing may leave it: the logger never changes how
// the program ends.
void RunSyslogOnStart(Log entry, const Settings& settings, State& state) noexcept {
  try {
    SyslogOnStart(std::move(entry), settings, state);
  } catch (...) {
  }
}

}  // namespace

namespace internal {

const std::shared_ptr<State>& ProgramState() {
  const std::shared_ptr<State>& state = ProgramStateHolder();
  if (state == nullptr) platform::panic::Raise("toollog used before toollog.InitPackage");
  return state;
}

}  // namespace internal

void InitPackage() {
  std::shared_ptr<State>& holder = ProgramStateHolder();
  if (holder != nullptr) return;
  // Named as the package's initialisation, so the flag's import path is
  // this package's.
  platform::callstack::Frame frame("orchard/base/toollog.init");
  holder = std::make_shared<State>(
      flag::Bool("syslog_on_start", internal::kLinkedSyslogOnStartDefault, kSyslogOnStartUsage));
}

const platform::sync::Signal& SyslogOnStartDone() { return internal::ProgramState()->done; }

void Init() { Start(Settings::Defaults(), internal::ProgramState()); }

void Start(Settings settings) { Start(std::move(settings), internal::ProgramState()); }

void Start(Settings settings, std::shared_ptr<State> state) {
  if (!*state->syslog_on_start) {
    state->done.Raise();
    return;
  }
  Log entry = Entry(settings.args(), settings);
  // The task gets a share of the state of its own: this one still holds the
  // state when no task starts, since its body is then already gone.
  const bool started = platform::task::Start(
      [entry = std::move(entry), settings = std::move(settings), state]() mutable {
        RunSyslogOnStart(std::move(entry), settings, *state);
      });
  // Without a task the launch goes unrecorded, silently, and whoever waits
  // for the logger is told it is done.
  if (!started) state->done.Raise();
}

}  // namespace orchard::base::toollog
