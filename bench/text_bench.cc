// The text conversions of the command line: the %q form and the integer
// parser.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "orchard/platform/strconv/strconv.h"

namespace orchard::bench {
namespace {

// The %q form of a plain text, of one with escapes, and of non-ASCII text.
void BM_Quote(benchmark::State& state, std::string_view text) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::strconv::Quote(text));
}
BENCHMARK_CAPTURE(BM_Quote, plain, std::string_view("SIMPLE_OUTPUT"));
BENCHMARK_CAPTURE(BM_Quote, escapes, std::string_view("tab\there \"quoted\"\n\x01\x7f"));
BENCHMARK_CAPTURE(BM_Quote, non_ascii, std::string_view("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"));

// The integer grammar: a short number, the smallest value, a prefixed
// number with underscores, and a text it refuses.
void BM_ParseInt(benchmark::State& state, std::string_view text) {
  std::int64_t value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::strconv::ParseInt(text, &value));
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK_CAPTURE(BM_ParseInt, short, std::string_view("7"));
BENCHMARK_CAPTURE(BM_ParseInt, min, std::string_view("-9223372036854775808"));
BENCHMARK_CAPTURE(BM_ParseInt, hex_underscores, std::string_view("0x_dead_beef"));
BENCHMARK_CAPTURE(BM_ParseInt, refused, std::string_view("7up"));

}  // namespace
}  // namespace orchard::bench
