#include "tools/varnlet/dispatch.h"

#include "orchard/platform/io/io.h"
#include "orchard/platform/process/process.h"
#include "tools/varnlet/scenarios.h"

namespace tools::varnlet {
namespace {

namespace platform = orchard::platform;

struct Scenario {
  std::string_view name;
  void (*run)(std::int64_t n);
};

constexpr Scenario kScenarios[] = {
    {"SIMPLE_OUTPUT", LogSimpleOutput},
    {"SIMPLE_RESOURCE_OUTPUT", LogSimpleResource},
    {"SIMPLE_STATUS_TO_STDERR", LogStatusToStdErr},
    {"MIXED_OUTPUT", LogMixedOutput},
    {"UNPARSEABLE", LogUnparseableOutput},
    {"EXIT_WITH_ERROR", ExitWithError},
    {"EXIT_WITH_WARNING_AND_ERROR", ExitWithWarningAndError},
    {"LONG_OUTPUT", LogLongOutput},
    {"LONG_OUTPUT_W_ERRORS", LogLongOutputWithStderr},
    {"LONG_OUTPUT_W_RESOURCES", LogLongOutputWithResources},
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

}  // namespace tools::varnlet
