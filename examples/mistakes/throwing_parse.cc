// A flag of a type of its own whose parse function throws on a text it
// cannot read.
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "orchard/base/flag/flag.h"
#include "orchard/base/grove/grove.h"
#include "orchard/platform/errors/errors.h"

namespace flag = orchard::base::flag;

namespace {

orchard::platform::errors::Error ParsePort(std::string_view text, int* port) {
  *port = std::stoi(std::string(text));  // throws std::invalid_argument on "x"
  return {};
}

int* port = flag::Var("port", 80, "the port",
                      flag::Conversions<int>{"port", ParsePort,
                                             [](const int& p) { return std::to_string(p); }});

}  // namespace

int main() {
  orchard::base::grove::Init();
  std::cout << "port=" << *port << "\n";
  return 0;
}
