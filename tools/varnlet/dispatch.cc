/*
 * Scans the catalog in order for the scenario's exact name and runs the first match with a writer
 * made for that run.
 */
#include "tools/varnlet/dispatch.h"

#include "orchard/platform/io/io.h"
#include "orchard/platform/process/process.h"
#include "tools/varnlet/catalog.h"

namespace tools::varnlet {
namespace {

namespace platform = orchard::platform;

constexpr std::string_view kNameRequired = "Parameter -a required.\n";
constexpr int kNameRequiredExitStatus = 1;

}  // namespace

void Dispatch(std::string_view scenario, std::int64_t number, MessageClock clock) {
  // Comes before the refusal too: a SIGPIPE there would end the process in place of exit status 1.
  platform::io::IgnoreWriteSignals();
  if (scenario.empty()) {
    (void)platform::io::Stderr().Write(kNameRequired);
    platform::process::Exit(kNameRequiredExitStatus);
  }
  for (const ScenarioEntry& s : Scenarios()) {
    if (s.name == scenario) {
      // Scenarios read this name back through Scenario() when they refuse a number.
      MessageWriter writer(s.name, clock);
      s.run(writer, number);
      return;
    }
  }
}

}  // namespace tools::varnlet
