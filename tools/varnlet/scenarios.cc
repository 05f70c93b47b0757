#include "tools/varnlet/scenarios.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "orchard/platform/io/io.h"
#include "orchard/platform/process/process.h"
#include "tools/varnlet/message.h"
#include "tools/varnlet/numbered.h"

namespace tools::varnlet {
namespace {

namespace platform = orchard::platform;
using outputmessage::ErrorDetail;
using outputmessage::FakeResource;

constexpr int kErrorExitStatus = 1;
constexpr std::string_view kResourceDescription = "New Resource";

// Writes the message at once, so its timestamp is the time of writing. The
// scenarios go on whatever the write returns; a message for a stream that is
// gone for good is not even made, since nothing of it could arrive.
void Emit(platform::io::Writer& stream, outputmessage::OutputMessage& msg) {
  if (stream.Gone()) return;
  RenewOutputMessage(msg);
  (void)WriteOutputMessage(stream, msg);
}

// Emits a message with only the body "<prefix><n><suffix>".
void EmitBody(platform::io::Writer& stream, std::string_view prefix, std::int64_t n,
              std::string_view suffix) {
  if (stream.Gone()) return;
  Emit(stream, SetBodyOnly(prefix, n, suffix));
}

// Sets the message's resources to the one resource named "Resource1".
void SetResource1(outputmessage::OutputMessage& msg, std::int64_t n) {
  msg.resource_body.resize(1);
  FakeResource& r = msg.resource_body[0];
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

void WriteResourceMessage(std::int64_t i) {
  if (platform::io::Stdout().Gone()) return;
  outputmessage::OutputMessage& msg = TheMessage();
  SetNumbered(msg.body, "A resource message: ", i, ".");
  msg.resource_body.resize(3);
  for (std::size_t k = 0; k < 3; ++k) {
    const std::int64_t number = WrappingAdd(i, static_cast<std::int64_t>(k));
    FakeResource& r = msg.resource_body[k];
    SetNumbered(r.name, "Resource", number, "");
    r.description.assign(kResourceDescription);
    r.int_data = number;
  }
  msg.error.reset();
  Emit(platform::io::Stdout(), msg);
}

bool IsEven(std::int64_t i) { return i % 2 == 0; }

// Whether a long scenario that writes to both streams can still be read.
bool AnyReader() { return !platform::io::Stdout().Gone() || !platform::io::Stderr().Gone(); }

}  // namespace

void WriteSimpleOutput(std::int64_t n) {
  EmitBody(platform::io::Stdout(), "An output message: ", n, ".");
}

void WriteSimpleResource(std::int64_t n) {
  outputmessage::OutputMessage& msg = TheMessage();
  msg.body.assign("A status message.");
  SetResource1(msg, n);
  msg.error.reset();
  Emit(platform::io::Stdout(), msg);
}

void WriteStatusToStderr(std::int64_t n) {
  EmitBody(platform::io::Stderr(), "A status message: ", n, ".");
}

void WriteMixedOutput(std::int64_t n) {
  WriteStatusToStderr(n);
  (void)platform::io::Stderr().Write("Raw Status Message.\n");
}

void WriteUnparseableOutput(std::int64_t n) {
  outputmessage::OutputMessage& msg = TheMessage();
  SetNumbered(msg.body, "An output message: ", n, ".");
  SetResource1(msg, n);
  msg.error = ExitError(n);
  Emit(platform::io::Stdout(), msg);
}

void ExitWithError(std::int64_t n) {
  outputmessage::OutputMessage& msg = TheMessage();
  msg.body.clear();
  msg.resource_body.clear();
  msg.error = ExitError(n);
  Emit(platform::io::Stderr(), msg);
  platform::process::Exit(kErrorExitStatus);
}

void ExitWithWarningAndError(std::int64_t n) {
  outputmessage::OutputMessage& msg = TheMessage();
  msg.body.assign("A status message.");
  msg.resource_body.clear();
  msg.error.reset();
  Emit(platform::io::Stderr(), msg);
  ExitWithError(n);
}

void WriteLongOutput(std::int64_t n) {
  for (std::int64_t i = 0; i < n && !platform::io::Stdout().Gone(); ++i) WriteSimpleOutput(i);
}

void WriteLongOutputWithStderr(std::int64_t n) {
  for (std::int64_t i = 0; i < n && AnyReader(); ++i) {
    WriteSimpleOutput(i);
    if (IsEven(i)) WriteStatusToStderr(i);
  }
}

void WriteLongOutputWithResources(std::int64_t n) {
  for (std::int64_t i = 0; i < n && AnyReader(); ++i) {
    WriteSimpleOutput(i);
    if (i % 3 == 0) WriteResourceMessage(i);
    if (IsEven(i)) WriteStatusToStderr(i);
  }
}

}  // namespace tools::varnlet
