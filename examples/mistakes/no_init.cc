// Declares a flag and never calls grove::Init.
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "orchard/base/flag/flag.h"

namespace flag = orchard::base::flag;

namespace {
std::int64_t* const kN = flag::Int("n", 1, "a count");
}  // namespace

int main() {
  std::printf("n=%" PRId64 "\n", *kN);
  return 0;
}
