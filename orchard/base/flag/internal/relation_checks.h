// The library's side of relations.h: judging a flag's rules across flags
// after parsing.
#pragma once

#include <string>
#include <vector>

#include "orchard/base/flag/flag.h"

namespace orchard::base::flag::internal {

// The rules held by `flag`'s record that the parse of `set` broke, each as
// the piece the one message after parsing shows ("-a excludes -b"), in the
// order they were made; empty when all hold.
std::vector<std::string> BrokenRelations(const FlagSet& set, const Flag& flag);

}  // namespace orchard::base::flag::internal
