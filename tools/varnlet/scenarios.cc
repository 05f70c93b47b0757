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
  thread_local Scratch* const kScratch = new Scratch;
  return *kScratch;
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
// returns; a message for a stream that is gone for good is not even built,
// since nothing of it could arrive.
void Emit(platform::io::Writer& stream, Scratch& scratch, std::optional<ErrorDetail> error) {
  if (stream.Gone()) return;
  testschema::OutputMessage msg =
      BuildOutputMessage(std::move(scratch.body), std::move(scratch.resources), std::move(error));
  (void)WriteOutputMessage(stream, msg);
  scratch.body = std::move(msg.body);
  scratch.resources = std::move(msg.resource_body);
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
  r.name.assign("Resource1");
  r.description.assign(kResourceDescription);
  r.int_data = n;
}

ErrorDetail ExitError(std::int64_t n) {
  ErrorDetail detail{.error = "Error", .context = {}};
  SetNumbered(detail.context, "Exiting with error ", n, ".");
  return detail;
}

// i + k with two's-complement wrap-around: resource numbers run past the loop
// counter, which may already be next to the largest value.
std::int64_t WrappingAdd(std::int64_t i, std::int64_t k) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(i) + static_cast<std::uint64_t>(k));
}

void LogResourceMessage(std::int64_t i) {
  Scratch& scratch = TheScratch();
  SetNumbered(scratch.body, "A resource message: ", i, ".");
  scratch.resources.resize(3);
  for (std::size_t k = 0; k < 3; ++k) {
    const std::int64_t number = WrappingAdd(i, static_cast<std::int64_t>(k));
    FakeResource& r = scratch.resources[k];
    SetNumbered(r.name, "Resource", number, "");
    r.description.assign(kResourceDescription);
    r.int_data = number;
  }
  Emit(platform::io::Stdout(), scratch, std::nullopt);
}

bool IsEven(std::int64_t i) { return i % 2 == 0; }

// Whether a long scenario that writes to both streams can still be read.
bool AnyReader() { return !platform::io::Stdout().Gone() || !platform::io::Stderr().Gone(); }

}  // namespace

void LogSimpleOutput(std::int64_t n) {
  EmitBody(platform::io::Stdout(), "An output message: ", n, ".");
}

void LogSimpleResource(std::int64_t n) {
  Scratch& scratch = TheScratch();
  scratch.body.assign("A status message.");
  SetResource1(scratch, n);
  Emit(platform::io::Stdout(), scratch, std::nullopt);
}

void LogStatusToStdErr(std::int64_t n) {
  EmitBody(platform::io::Stderr(), "A status message: ", n, ".");
}

void LogMixedOutput(std::int64_t n) {
  LogStatusToStdErr(n);
  (void)platform::io::Stderr().Write("Raw Status Message.\n");
}

void LogUnparseableOutput(std::int64_t n) {
  Scratch& scratch = TheScratch();
  SetNumbered(scratch.body, "An output message: ", n, ".");
  SetResource1(scratch, n);
  Emit(platform::io::Stdout(), scratch, ExitError(n));
}

void ExitWithError(std::int64_t n) {
  Scratch& scratch = TheScratch();
  scratch.body.clear();
  scratch.resources.clear();
  Emit(platform::io::Stderr(), scratch, ExitError(n));
  platform::process::Exit(kErrorExitStatus);
}

void ExitWithWarningAndError(std::int64_t n) {
  Scratch& scratch = TheScratch();
  scratch.body.assign("A status message.");
  scratch.resources.clear();
  Emit(platform::io::Stderr(), scratch, std::nullopt);
  ExitWithError(n);
}

void LogLongOutput(std::int64_t n) {
  for (std::int64_t i = 0; i < n && !platform::io::Stdout().Gone(); ++i) LogSimpleOutput(i);
}

void LogLongOutputWithStderr(std::int64_t n) {
  for (std::int64_t i = 0; i < n && AnyReader(); ++i) {
    LogSimpleOutput(i);
    if (IsEven(i)) LogStatusToStdErr(i);
  }
}

void LogLongOutputWithResources(std::int64_t n) {
  for (std::int64_t i = 0; i < n && AnyReader(); ++i) {
    LogSimpleOutput(i);
    if (i % 3 == 0) LogResourceMessage(i);
    if (IsEven(i)) LogStatusToStdErr(i);
  }
}

}  // namespace orchard::tools::varnlet
