// Declares the flag a twice during the initialisation of its main package:
// the second declaration is refused, and the panic, uncaught, ends the
// program before main runs.
#include <string>

#include "orchard/base/flag/flag.h"
#include "orchard/platform/callstack/callstack.h"

namespace {

std::string* Declare() {
  orchard::platform::callstack::Frame frame("main.init");
  return orchard::base::flag::String("a", "", "string flag");
}

std::string* const kFirst = Declare();
std::string* const kSecond = Declare();

}  // namespace

int main() { return kFirst == kSecond ? 0 : 1; }
