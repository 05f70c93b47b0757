#include "tools/varnlet/scenarios.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "orchard/platform/io/io.h"
#include "orchard/platform/process/process.h"
#include "tools/varnlet/numbered.h"

namespace tools::varnlet {
namespace {

namespace platform = orchard::platform;
using outputmessage::ErrorDetail;
using outputmessage::FakeResource;
using outputmessage::OutputMessage;

constexpr int kErrorExitStatus = 1;
constexpr std::string_view kResourceDescription = "New Resource";

// Sets the message's resources to the one resource named "Resource1".
void SetResource1(OutputMessage& msg, std::int64_t n) {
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

// The message with the body "A resource message: <i>." and the three
// resources numbered i, i + 1 and i + 2.
void FillResourceMessage(OutputMessage& msg, std::int64_t i) {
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
}

constexpr NumberedMessage kResourceMessage{FillResourceMessage};

bool IsEven(std::int64_t i) { return i % 2 == 0; }

}  // namespace

void WriteSimpleOutput(MessageWriter& w, std::int64_t n) {
  (void)w.WriteBody(w.Out(), kOutputBody, n);
}

void WriteSimpleResource(MessageWriter& w, std::int64_t n) {
  OutputMessage& msg = w.Message();
  msg.body.assign("A status message.");
  SetResource1(msg, n);
  msg.error.reset();
  (void)w.Write(w.Out());
}

void WriteStatusToStderr(MessageWriter& w, std::int64_t n) {
  (void)w.WriteBody(w.Err(), kStatusBody, n);
}

void WriteMixedOutput(MessageWriter& w, std::int64_t n) {
  WriteStatusToStderr(w, n);
  (void)w.Err().Write("Raw Status Message.\n");
}

void WriteUnparseableOutput(MessageWriter& w, std::int64_t n) {
  OutputMessage& msg = w.Message();
  SetNumbered(msg.body, "An output message: ", n, ".");
  SetResource1(msg, n);
  msg.error = ExitError(n);
  (void)w.Write(w.Out());
}

void ExitWithError(MessageWriter& w, std::int64_t n) {
  OutputMessage& msg = w.Message();
  msg.body.clear();
  msg.resource_body.clear();
  msg.error = ExitError(n);
  (void)w.Write(w.Err());
  platform::process::Exit(kErrorExitStatus);
}

void ExitWithWarningAndError(MessageWriter& w, std::int64_t n) {
  OutputMessage& msg = w.Message();
  msg.body.assign("A status message.");
  msg.resource_body.clear();
  msg.error.reset();
  (void)w.Write(w.Err());
  ExitWithError(w, n);
}

// The long scenarios look at a stream only after a write to it failed, and
// write no more to one that is gone: its writes would all fail, each with
// an error made for nothing. A line that was written costs no look at all.

void WriteLongOutput(MessageWriter& w, std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i) {
    if (w.WriteBody(w.Out(), kOutputBody, i) && w.Out().Gone()) return;
  }
}

void WriteLongOutputWithStderr(MessageWriter& w, std::int64_t n) {
  bool out_gone = false;
  bool err_gone = false;
  for (std::int64_t i = 0; i < n && !(out_gone && err_gone); ++i) {
    if (!out_gone && w.WriteBody(w.Out(), kOutputBody, i)) out_gone = w.Out().Gone();
    if (IsEven(i) && !err_gone && w.WriteBody(w.Err(), kStatusBody, i)) {
      err_gone = w.Err().Gone();
    }
  }
}

void WriteLongOutputWithResources(MessageWriter& w, std::int64_t n) {
  bool out_gone = false;
  bool err_gone = false;
  for (std::int64_t i = 0; i < n && !(out_gone && err_gone); ++i) {
    if (!out_gone && w.WriteBody(w.Out(), kOutputBody, i)) out_gone = w.Out().Gone();
    if (i % 3 == 0 && !out_gone && w.WriteNumbered(w.Out(), kResourceMessage, i)) {
      out_gone = w.Out().Gone();
    }
    if (IsEven(i) && !err_gone && w.WriteBody(w.Err(), kStatusBody, i)) {
      err_gone = w.Err().Gone();
    }
  }
}

}  // namespace tools::varnlet
