// Parsing a typical command line of the tool into a flag set.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/value.h"
#include "orchard/platform/callstack/callstack.h"

namespace orchard::bench {
namespace {

// Declares the tool's two flags into a new set and parses the typical
// arguments, as every start does.
void BM_DeclareAndParse(benchmark::State& state) {
  const std::vector<std::string> arguments = {"-a", "SIMPLE_OUTPUT", "-b", "7"};
  for (auto _ : state) {
    std::unique_ptr<base::flag::FlagSet> set =
        base::flag::NewFlagSet("varnlet", base::flag::ErrorHandling::kOnErrorReturn);
    std::string a;
    std::int64_t b = 0;
    {
      platform::callstack::Frame caller("main.init");
      platform::callstack::Frame declaration("orchard/base/flag.String");
      set->DeclareFlag(base::flag::NewStringValue("", &a), "a", "string flag");
      set->DeclareFlag(base::flag::NewIntValue(0, &b), "b", "int flag");
    }
    benchmark::DoNotOptimize(set->Parse(arguments));
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(BM_DeclareAndParse);

}  // namespace
}  // namespace orchard::bench
