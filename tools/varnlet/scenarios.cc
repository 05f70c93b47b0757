#include "tools/varnlet/scenarios.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "orchard/platform/io/io.h"
#include "orchard/platform/process/process.h"
#include "orchard/platform/strconv/decimal.h"
#include "tools/varnlet/message.h"

namespace tools::varnlet {
namespace {

namespace platform = orchard::platform;
using outputmessage::ErrorDetail;
using outputmessage::FakeResource;

constexpr int kErrorExitStatus = 1;
constexpr std::string_view kResourceDescription = "New Resource";

// The message record that every message of a thread is written from: each
// scenario sets its body, resources and error details, and Emit renews its
// version and timestamp. Keeping one record keeps its storage, so that a
// long scenario allocates nothing per line. Allocated once per thread and
// never freed.
outputmessage::OutputMessage& TheMessage() {
  thread_local outputmessage::OutputMessage* const kMessage = new outputmessage::OutputMessage;
  return *kMessage;
}

// Replaces `out` with `prefix`, `n` in decimal (a minus sign when negative)
// and `suffix`: the format texts' "%d". Writes straight into `out`, which
// keeps its storage from one text to the next. The texts around the number
// are literals, so their copies are moves of known sizes.
template <std::size_t kPrefixRoom, std::size_t kSuffixRoom>
void SetNumbered(std::string& out, const char (&prefix)[kPrefixRoom], std::int64_t n,
                 const char (&suffix)[kSuffixRoom]) {
  constexpr std::size_t kPrefixSize = kPrefixRoom - 1;  // without the '\0'
  constexpr std::size_t kSuffixSize = kSuffixRoom - 1;
  out.resize(kPrefixSize + platform::strconv::DecimalSize(n) + kSuffixSize);
  char* p = out.data();
  std::memcpy(p, prefix, kPrefixSize);
  p = platform::strconv::PutDecimal(p + kPrefixSize, n);
  std::memcpy(p, suffix, kSuffixSize);
}

// Writes the message at once, so its timestamp is the time of writing. The
// scenarios go on whatever the write returns; a message for a stream that is
// gone for good is not even made, since nothing of it could arrive.
void Emit(platform::io::Writer& stream, outputmessage::OutputMessage& msg) {
  if (stream.Gone()) return;
  RenewOutputMessage(msg);
  (void)WriteOutputMessage(stream, msg);
}

// Emits a message with the body SetNumbered makes and no resources or error
// details.
template <std::size_t kPrefixRoom, std::size_t kSuffixRoom>
void EmitBody(platform::io::Writer& stream, const char (&prefix)[kPrefixRoom], std::int64_t n,
              const char (&suffix)[kSuffixRoom]) {
  if (stream.Gone()) return;
  outputmessage::OutputMessage& msg = TheMessage();
  SetNumbered(msg.body, prefix, n, suffix);
  msg.resource_body.clear();
  msg.error.reset();
  Emit(stream, msg);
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

void LogResourceMessage(std::int64_t i) {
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

void LogSimpleOutput(std::int64_t n) {
  EmitBody(platform::io::Stdout(), "An output message: ", n, ".");
}

void LogSimpleResource(std::int64_t n) {
  outputmessage::OutputMessage& msg = TheMessage();
  msg.body.assign("A status message.");
  SetResource1(msg, n);
  msg.error.reset();
  Emit(platform::io::Stdout(), msg);
}

void LogStatusToStdErr(std::int64_t n) {
  EmitBody(platform::io::Stderr(), "A status message: ", n, ".");
}

void LogMixedOutput(std::int64_t n) {
  LogStatusToStdErr(n);
  (void)platform::io::Stderr().Write("Raw Status Message.\n");
}

void LogUnparseableOutput(std::int64_t n) {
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

}  // namespace tools::varnlet
