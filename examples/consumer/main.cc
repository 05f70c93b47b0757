// quiet: prints its name, how many plugins it has and whether the launch
// logger is on.
#include <iostream>
#include <string>

#include "orchard/base/flag/flag.h"
#include "orchard/base/grove/grove.h"
#include "plugins/plugins.h"

// This project sets no C++ standard; the orchard targets bring C++20.
#if __cplusplus < 202002L
#error "the orchard targets did not bring C++20"
#endif

namespace flag = orchard::base::flag;

namespace {

std::string* name = flag::String("name", "quiet", "the name to print");

}  // namespace

int main() {
  orchard::base::grove::Init();
  const flag::Flag* syslog_on_start = flag::CommandLine().Lookup("syslog_on_start");
  std::cout << *name << ": " << plugins::Count() << " plugin(s), syslog_on_start="
            << syslog_on_start->value->String() << "\n";
  return 0;
}
