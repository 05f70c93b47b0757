#include "tools/varnlet/scenarios.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orchard/platform/io/io.h"
#include "orchard/platform/process/process.h"
#include "tools/varnlet/message.h"

namespace orchard::tools::varnlet {
namespace {

using testschema::ErrorDetail;
using testschema::FakeResource;

constexpr int kErrorExitStatus = 1;
constexpr std::string_view kResourceDescription = "New Resource";

// The storage of the texts and the resource list of a message, handed from
// one message to the next so that a long scenario allocates nothing per
// line. Allocated once per thread and never freed.
struct Scratch {
  std::string body;
  std::vector<FakeResource> resources;
};

Scratch& TheScratch() {
  thread_local Scratch* const scratch = new Scratch;
  return *scratch;
}

// Replaces `out` with `prefix`, `n` in decimal (a minus sign when negative)
// and `suffix`: the format texts' "%d". Puts the text together on the stack
// and hands it to `out` in one step.
void SetNumbered(std::string& out, std::string_view prefix, std::int64_t n,
                 std::string_view suffix) {
  char text[96];
  constexpr std::size_t kDigitsRoom = 20;  // "-9223372036854775808"
  if (prefix.size() + kDigitsRoom + suffix.size() > sizeof text) {
    out.assign(prefix);
    out.append(std::to_string(n));
    out.append(suffix);
    return;
  }
  char* p = std::copy(prefix.begin(), prefix.end(), text);
  p = std::to_chars(p, p + kDigitsRoom, n).ptr;
  p = std::copy(suffix.begin(), suffix.end(), p);
  out.assign(text, static_cast<std::size_t>(p - text));
}

// Builds a message from the scratch body and resources (and `error`) and
// writes it at once, so its timestamp is the time of writing; then takes the
// storage back for the next message. The scenarios go on whatever the write
// returns.
void Emit(platform::io::Writer& stream, Scratch& scratch, std::optional<ErrorDetail> error) {
  testschema::OutputMessage msg = buildOutputMessage(
      std::move(scratch.body), std::move(scratch.resources), std::move(error));
  (void)writeOutputMessage(stream, msg);
  scratch.body = std::move(msg.Body);
  scratch.resources = std::move(msg.ResourceBody);
}

// Emits a message with the given body and no resources or error details.
void EmitBody(platform::io::Writer& stream, std::string_view prefix, std::int64_t n,
              std::string_view suffix) {
  Scratch& scratch = TheScratch();
  SetNumbered(scratch.body, prefix, n, suffix);
  scratch.resources.clear();
  Emit(stream, scratch, std::nullopt);
}

// Sets the scratch resources to the one resource named "Resource1".
void SetResource1(Scratch& scratch, std::int64_t n) {
  scratch.resources.resize(1);
  FakeResource& r = scratch.resources[0];
  r.Name.assign("Resource1");
  r.Description.assign(kResourceDescription);
  r.IntData = n;
}

ErrorDetail ExitError(std::int64_t n) {
  ErrorDetail detail{.Error = "Error", .Context = {}};
  SetNumbered(detail.Context, "Exiting with error ", n, ".");
  return detail;
}

// i + k with two's-complement wrap-around: resource numbers run past the loop
// counter, which may already be next to the largest value.
std::int64_t WrappingAdd(std::int64_t i, std::int64_t k) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(i) + static_cast<std::uint64_t>(k));
}

void logResourceMessage(std::int64_t i) {
  Scratch& scratch = TheScratch();
  SetNumbered(scratch.body, "A resource message: ", i, ".");
  scratch.resources.resize(3);
  for (std::size_t k = 0; k < 3; ++k) {
    const std::int64_t number = WrappingAdd(i, static_cast<std::int64_t>(k));
    FakeResource& r = scratch.resources[k];
    SetNumbered(r.Name, "Resource", number, "");
    r.Description.assign(kResourceDescription);
    r.IntData = number;
  }
  Emit(platform::io::Stdout(), scratch, std::nullopt);
}

bool IsEven(std::int64_t i) { return i % 2 == 0; }

}  // namespace

void logSimpleOutput(std::int64_t n) {
  EmitBody(platform::io::Stdout(), "An output message: ", n, ".");
}

void logSimpleResource(std::int64_t n) {
  Scratch& scratch = TheScratch();
  scratch.body.assign("A status message.");
  SetResource1(scratch, n);
  Emit(platform::io::Stdout(), scratch, std::nullopt);
}

void logStatusToStdErr(std::int64_t n) {
  EmitBody(platform::io::Stderr(), "A status message: ", n, ".");
}

void logMixedOutput(std::int64_t n) {
  logStatusToStdErr(n);
  (void)platform::io::Stderr().Write("Raw Status Message.\n");
}

void logUnparseableOutput(std::int64_t n) {
  Scratch& scratch = TheScratch();
  SetNumbered(scratch.body, "An output message: ", n, ".");
  SetResource1(scratch, n);
  Emit(platform::io::Stdout(), scratch, ExitError(n));
}

void exitWithError(std::int64_t n) {
  Scratch& scratch = TheScratch();
  scratch.body.clear();
  scratch.resources.clear();
  Emit(platform::io::Stderr(), scratch, ExitError(n));
  platform::process::Exit(kErrorExitStatus);
}

void exitWithWarningAndError(std::int64_t n) {
  Scratch& scratch = TheScratch();
  scratch.body.assign("A status message.");
  scratch.resources.clear();
  Emit(platform::io::Stderr(), scratch, std::nullopt);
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
