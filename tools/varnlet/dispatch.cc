#include "tools/varnlet/dispatch.h"

#include "orchard/platform/io/io.h"
#include "orchard/platform/process/process.h"
#include "tools/varnlet/scenarios.h"

namespace orchard::tools::varnlet {
namespace {

struct Scenario {
  std::string_view name;
  void (*run)(std::int64_t n);
};

constexpr Scenario kScenarios[] = {
    {"SIMPLE_OUTPUT", logSimpleOutput},
    {"SIMPLE_RESOURCE_OUTPUT", logSimpleResource},
    {"SIMPLE_STATUS_TO_STDERR", logStatusToStdErr},
    {"MIXED_OUTPUT", logMixedOutput},
    {"UNPARSEABLE", logUnparseableOutput},
    {"EXIT_WITH_ERROR", exitWithError},
    {"EXIT_WITH_WARNING_AND_ERROR", exitWithWarningAndError},
    {"LONG_OUTPUT", logLongOutput},
    {"LONG_OUTPUT_W_ERRORS", logLongOutputWithStderr},
    {"LONG_OUTPUT_W_RESOURCES", logLongOutputWithResources},
};

constexpr std::string_view kNameRequired = "Parameter -a required.\n";
constexpr int kNameRequiredExitStatus = 1;

}  // namespace

void Dispatch(std::string_view scenario, std::int64_t number) {
  platform::io::IgnoreBrokenPipe();
  if (scenario.empty()) {
    (void)platform::io::Stderr().Write(kNameRequired);
    platform::process::Exit(kNameRequiredExitStatus);
  }
  for (const Scenario& s : kScenarios) {
    if (s.name == scenario) {
      s.run(number);
      return;
    }
  }
}

}  // namespace orchard::tools::varnlet
