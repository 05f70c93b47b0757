// Encoding one output message, for each shape a scenario writes, and the
// whole make-encode-write step of one line.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orchard/platform/clock/clock.h"
#include "orchard/platform/io/io.h"
#include "tools/outputmessage/outputmessage.h"
#include "tools/varnlet/line.h"
#include "tools/varnlet/writer.h"

namespace orchard::bench {
namespace {

using tools::outputmessage::ErrorDetail;
using tools::outputmessage::FakeResource;
using tools::outputmessage::OutputMessage;

// Takes every line and keeps none, so only the tool's own work is measured.
class DiscardWriter final : public platform::io::Writer {
 public:
  platform::errors::Error Write(std::string_view data) override {
    benchmark::DoNotOptimize(data.data());
    return {};
  }
};

OutputMessage Shape(std::string body, std::vector<FakeResource> resources,
                    std::optional<ErrorDetail> error) {
  return OutputMessage{.version = std::string(tools::varnlet::kFormatVersion),
                       .timestamp = platform::clock::Now(),
                       .body = std::move(body),
                       .resource_body = std::move(resources),
                       .error = std::move(error)};
}

// The four shapes of a message: body only; body and one resource; error
// details without a body; and everything, plus the three-resource message of
// the long resources scenario.
OutputMessage BodyOnly() { return Shape("An output message: 500000.", {}, std::nullopt); }
OutputMessage OneResource() {
  return Shape("A status message.", {{"Resource1", "New Resource", 500000}}, std::nullopt);
}
OutputMessage ErrorOnly() {
  return Shape("", {}, ErrorDetail{"Error", "Exiting with error 500000."});
}
OutputMessage Everything() {
  return Shape("An output message: 500000.", {{"Resource1", "New Resource", 500000}},
               ErrorDetail{"Error", "Exiting with error 500000."});
}
OutputMessage ThreeResources() {
  return Shape("A resource message: 500000.",
               {{"Resource500000", "New Resource", 500000},
                {"Resource500001", "New Resource", 500001},
                {"Resource500002", "New Resource", 500002}},
               std::nullopt);
}

// The encoder alone, into a line reused from one message to the next as
// the writer reuses its own.
void BM_Encode(benchmark::State& state, OutputMessage (*make)()) {
  const OutputMessage message = make();
  tools::varnlet::Line line;
  for (auto _ : state) {
    line.Encode(message);
    benchmark::DoNotOptimize(line.Text().data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.Text().size()));
}
BENCHMARK_CAPTURE(BM_Encode, body_only, BodyOnly);
BENCHMARK_CAPTURE(BM_Encode, one_resource, OneResource);
BENCHMARK_CAPTURE(BM_Encode, error_details, ErrorOnly);
BENCHMARK_CAPTURE(BM_Encode, everything, Everything);
BENCHMARK_CAPTURE(BM_Encode, three_resources, ThreeResources);

// One line of the long output scenario as it makes it: read the clock, put
// the number into the kept line of its body and hand the line to the
// stream.
void BM_MakeAndWriteLine(benchmark::State& state) {
  DiscardWriter sink;
  tools::varnlet::MessageWriter writer("LONG_OUTPUT", {}, sink, sink);
  std::int64_t i = 500000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(writer.WriteBody(sink, tools::varnlet::kOutputBody, i++));
  }
}
BENCHMARK(BM_MakeAndWriteLine);

// A message of the writer's own record, through the whole encoder: the
// three-resource line of the long resources scenario.
void BM_WriteMessage(benchmark::State& state) {
  DiscardWriter sink;
  tools::varnlet::MessageWriter writer("LONG_OUTPUT_W_RESOURCES", {}, sink, sink);
  writer.Message() = ThreeResources();
  for (auto _ : state) benchmark::DoNotOptimize(writer.Write(sink));
}
BENCHMARK(BM_WriteMessage);

// The clock as each message reads it: the time and the local zone's offset.
void BM_ClockNow(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::clock::Now());
}
BENCHMARK(BM_ClockNow);

}  // namespace
}  // namespace orchard::bench
