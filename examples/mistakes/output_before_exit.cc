// Writes lines through std::cout and stdio, then lets grove::Init parse the
// command line, which may end the process (a help request, a bad flag).
#include <cstdio>
#include <iostream>

#include "orchard/base/flag/flag.h"
#include "orchard/base/grove/grove.h"

namespace flag = orchard::base::flag;

namespace {
bool* const kVerbose = flag::Bool("verbose", false, "say more");
}  // namespace

int main() {
  std::cout << "first line from std::cout\n";
  std::printf("second line from printf\n");
  orchard::base::grove::Init();
  std::printf("verbose=%d\n", *kVerbose ? 1 : 0);
  return 0;
}
