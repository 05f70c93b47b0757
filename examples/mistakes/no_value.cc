// Declares a flag without a value object.
#include "orchard/base/flag/flag.h"
#include "orchard/base/grove/grove.h"

namespace flag = orchard::base::flag;

int main() {
  flag::CommandLine().DeclareFlag(nullptr, "n", "a count");
  orchard::base::grove::Init();
  return 0;
}
