#include "orchard/base/grove/grove.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>

#include "orchard/base/build/build.h"
#include "orchard/base/flag/flag.h"
#include "orchard/base/grove/internal/startup.h"
#include "orchard/base/securityhook/securityhook.h"
#include "orchard/base/toollog/toollog.h"
#include "orchard/platform/callstack/callstack.h"
#include "orchard/platform/clock/clock.h"
#include "orchard/platform/panic/panic.h"
#include "orchard/platform/stdlog/stdlog.h"
#include "orchard/platform/task/task.h"

namespace orchard::base::grove {
namespace internal {

std::atomic<std::uint32_t>& InitStarted() {
  static std::atomic<std::uint32_t> ran{0};
  return ran;
}

std::vector<InitFunc>& InitFuncs() {
  static std::vector<InitFunc>* const kFuncs = new std::vector<InitFunc>();
  return *kFuncs;
}

void CallInitFuncs() {
  // Taken once: what a start-up function registers during the pass is not run.
  std::vector<InitFunc> taken = InitFuncs();
  for (const InitFunc& entry : taken) entry.f();
}

void StartupFlusher(std::chrono::nanoseconds delay) {
  std::this_thread::sleep_for(delay);
  Flush();
}

void StartFlusher() {
  // Without a thread there is no early flush; the program runs on and its
  // own flushes still happen.
  [[maybe_unused]] const bool started = platform::task::Start([] { StartupFlusher(kFlushDelay); });
}

}  // namespace internal

void InitPackage() {
  static bool done = false;
  if (done) return;
  done = true;
  flag::CommandLine();
  securityhook::InitPackage();
  build::InitPackage();
  toollog::InitPackage();
  platform::callstack::Frame frame("orchard/base/grove.init");
  RegisterInit(internal::StartFlusher);
  RegisterInit(toollog::Init);
}

void Init() {
  platform::callstack::Frame frame("orchard/base/grove.Init");
  std::uint32_t expected = 0;
  if (!internal::InitStarted().compare_exchange_strong(expected, 1)) {
    platform::stdlog::Print(kRepeatedStartText);
    platform::panic::Raise(kRepeatedStartText);
  }
  // A program that declared its flags without initialising the packages
  // first still gets the libraries' flags and start-up functions.
  InitPackage();
  flag::Parse();
  // The zone file is read now, while the process holds only its own
  // descriptors: read first by a later conversion, it could find the last
  // descriptor taken by a background task and the C library would fall back
  // to UTC for the rest of the run.
  platform::clock::ReloadLocalZone();
  internal::CallInitFuncs();
}

void RegisterInit(StartupFunction f) {
  platform::callstack::Frame frame("orchard/base/grove.RegisterInit");
  platform::callstack::FrameInfo caller = platform::callstack::Lookup(1);
  internal::InitFuncs().push_back({std::move(f), std::string(caller.name)});
}

}  // namespace orchard::base::grove
