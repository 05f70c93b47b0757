// Declares a flag of a type of its own with a parse function and no format
// function.
#include <string_view>

#include "orchard/base/flag/flag.h"
#include "orchard/base/grove/grove.h"
#include "orchard/platform/errors/errors.h"

namespace flag = orchard::base::flag;

namespace {

orchard::platform::errors::Error ParseLevel(std::string_view, int* level) {
  *level = 1;
  return {};
}

int* level = flag::Var("level", 0, "how loud", flag::Conversions<int>{.type = "level",
                                                                      .parse = ParseLevel});

}  // namespace

int main() {
  orchard::base::grove::Init();
  return *level;
}
