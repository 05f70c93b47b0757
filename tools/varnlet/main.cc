// The entry of varnlet: declares the tool's flags while the program
// initialises, completes the start, and runs the scenario the flags name.
#include <cstdint>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "orchard/base/flag/flag.h"
#include "orchard/base/grove/grove.h"
#include "orchard/platform/callstack/callstack.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/io/io.h"
#include "orchard/platform/process/process.h"
#include "tools/varnlet/dispatch.h"
#include "tools/varnlet/fixed_time.h"

namespace {

// The values of the tool's flags, filled by parsing inside grove::Init.
std::string* a = nullptr;
std::int64_t* b = nullptr;

// The package initialisation of the tool's main package, run during static
// initialisation. Libraries have no static initialisers of their own, so
// this is where every package initialises, in order, whatever the link order.
// The frame's name makes the flags declared here the program's own.
bool InitMain() {
  orchard::platform::callstack::Frame frame("main.init");
#if defined(__GLIBC__)
  // One malloc arena for every thread: the launch logger's thread would
  // otherwise reserve and trim an arena of its own (64 MiB of address space
  // and three system calls) for a few small allocations.
  mallopt(M_ARENA_MAX, 1);
#endif
  orchard::platform::process::OpenClosedStandardDescriptors();
  orchard::base::grove::InitPackage();
  a = orchard::base::flag::String("a", "", "string flag");
  b = orchard::base::flag::Int("b", 0, "int flag");
  return true;
}

[[maybe_unused]] const bool kInitialized = InitMain();

// Exit status of a VARNLET_TIME that does not parse: that of a command-line
// error.
constexpr int kFixedTimeRefusedExitStatus = 2;

}  // namespace

int main() {
  orchard::platform::callstack::Frame frame("main.main");
  // Before anything is written (help, a refused flag or VARNLET_TIME): a
  // failed write is an error, never SIGPIPE or SIGXFSZ.
  orchard::platform::io::IgnoreWriteSignals();
  // A fixed clock that cannot be read ends the run before anything else,
  // help included, is written.
  tools::varnlet::MessageClock clock;
  if (const orchard::platform::errors::Error err = tools::varnlet::ClockFromEnvironment(&clock)) {
    (void)orchard::platform::io::Stderr().Write(err.Message() + "\n");
    orchard::platform::process::Exit(kFixedTimeRefusedExitStatus);
  }
  orchard::base::grove::Init();
  tools::varnlet::Dispatch(*a, *b, clock);
  // End here, at once, rather than through exit(): the start-up flusher and
  // the launch logger may still run, and exit() would run the destructors of
  // the program and of its preloaded libraries under their feet. Every line
  // is already written, since nothing buffers output.
  orchard::platform::process::Exit(0);
}
