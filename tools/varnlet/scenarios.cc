#include "tools/varnlet/scenarios.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/io/io.h"
#include "platform/process/process.h"
#include "tools/varnlet/message.h"

namespace orchard::tools::varnlet {
namespace {

using testschema::ErrorDetail;
using testschema::FakeResource;

constexpr int kErrorExitStatus = 1;

// Builds a message and writes it at once, so its timestamp is the time of
// writing. The scenarios go on whatever the write returns.
void Emit(platform::io::Writer& stream, std::string body, std::vector<FakeResource> resources,
          std::optional<ErrorDetail> error) {
  (void)writeOutputMessage(
      stream, buildOutputMessage(std::move(body), std::move(resources), std::move(error)));
}

FakeResource NewResource(std::string name, std::int64_t data) {
  return {.Name = std::move(name), .Description = "New Resource", .IntData = data};
}

ErrorDetail ExitError(std::int64_t n) {
  return {.Error = "Error", .Context = fmt::format("Exiting with error {}.", n)};
}

// i + k with two's-complement wrap-around: resource numbers run past the loop
// counter, which may already be next to the largest value.
std::int64_t WrappingAdd(std::int64_t i, std::int64_t k) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(i) + static_cast<std::uint64_t>(k));
}

void logResourceMessage(std::int64_t i) {
  std::vector<FakeResource> resources;
  resources.reserve(3);
  for (std::int64_t k = 0; k < 3; ++k) {
    const std::int64_t number = WrappingAdd(i, k);
    resources.push_back(NewResource(fmt::format("Resource{}", number), number));
  }
  Emit(platform::io::Stdout(), fmt::format("A resource message: {}.", i), std::move(resources),
       std::nullopt);
}

bool IsEven(std::int64_t i) { return i % 2 == 0; }

}  // namespace

void logSimpleOutput(std::int64_t n) {
  Emit(platform::io::Stdout(), fmt::format("An output message: {}.", n), {}, std::nullopt);
}

void logSimpleResource(std::int64_t n) {
  Emit(platform::io::Stdout(), "A status message.", {NewResource("Resource1", n)}, std::nullopt);
}

void logStatusToStdErr(std::int64_t n) {
  Emit(platform::io::Stderr(), fmt::format("A status message: {}.", n), {}, std::nullopt);
}

void logMixedOutput(std::int64_t n) {
  logStatusToStdErr(n);
  (void)platform::io::Stderr().Write("Raw Status Message.\n");
}

void logUnparseableOutput(std::int64_t n) {
  Emit(platform::io::Stdout(), fmt::format("An output message: {}.", n),
       {NewResource("Resource1", n)}, ExitError(n));
}

void exitWithError(std::int64_t n) {
  Emit(platform::io::Stderr(), "", {}, ExitError(n));
  platform::process::Exit(kErrorExitStatus);
}

void exitWithWarningAndError(std::int64_t n) {
  Emit(platform::io::Stderr(), "A status message.", {}, std::nullopt);
  exitWithError(n);
}

void logLongOutput(std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i) logSimpleOutput(i);
}

void logLongOutputWithStderr(std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i) {
    logSimpleOutput(i);
    if (IsEven(i)) logStatusToStdErr(i);
  }
}

void logLongOutputWithResources(std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i) {
    logSimpleOutput(i);
    if (i % 3 == 0) logResourceMessage(i);
    if (IsEven(i)) logStatusToStdErr(i);
  }
}

}  // namespace orchard::tools::varnlet
