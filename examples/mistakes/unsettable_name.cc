// Declares a flag whose name is the program's first argument, before
// anything parses the command line.
#include <string>

#include "orchard/base/flag/flag.h"
#include "orchard/base/grove/grove.h"

namespace flag = orchard::base::flag;

int main(int argc, char** argv) {
  flag::Bool(argc > 1 ? argv[1] : "", false, "a switch");
  return 0;
}
