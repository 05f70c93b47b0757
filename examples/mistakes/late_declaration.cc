// Declares a flag after grove::Init parsed the command line.
#include <cstdio>
#include <string>

#include "orchard/base/flag/flag.h"
#include "orchard/base/grove/grove.h"

namespace flag = orchard::base::flag;

int main() {
  orchard::base::grove::Init();
  std::string* late = flag::String("late", "default", "declared too late");
  std::printf("late=%s\n", late->c_str());
  return 0;
}
