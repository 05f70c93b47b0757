/*
 * Overwrites, through the reference MutableArgs returns, the list that ArgsRestore puts back.
 */
#include "orchard/testkit/process.h"

#include <utility>

namespace orchard::testkit {

void SetArgs(std::vector<std::string> args) {
  platform::process::internal::MutableArgs() = std::move(args);
}

}  // namespace orchard::testkit
