// Declares a flag from the initialisation of its main package, as the tool
// does, and prints "NAME IMPORT_PATH" for every flag of CommandLine. Run on a
// stripped copy, it shows that import paths do not depend on symbols.
#include <string>

#include "orchard/base/flag/flag.h"
#include "orchard/platform/callstack/callstack.h"
#include "orchard/platform/io/io.h"

namespace {

std::string* const kA = [] {
  orchard::platform::callstack::Frame frame("main.init");
  return orchard::base::flag::String("a", "", "string flag");
}();

}  // namespace

int main() {
  orchard::base::flag::CommandLine().VisitAll([](const orchard::base::flag::Flag& flag) {
    (void)orchard::platform::io::Stdout().Write(flag.name + " " + flag.import_path + "\n");
  });
  return kA->empty() ? 0 : 1;
}
