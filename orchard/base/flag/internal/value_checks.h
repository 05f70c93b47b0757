// The parser's side of checked.h: the one message that reports every
// failed check and unset required flag after parsing.
#pragma once

#include <memory>
#include <string>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/internal/relation_checks.h"

namespace orchard::base::flag::internal {

// The value of `flag` as listings print a default.
std::string ListedValue(const Flag& flag);

// After a parse of `set` without other errors: the message that names, in
// flag-name order, each rule across flags that a declared flag holds and
// the parse broke (see BrokenRelations), each declared flag whose value
// fails one of its checks ("-NAME=VALUE (WANT)", VALUE as listings print
// it) and each required flag that parsing did not set ("-NAME is
// required"), joined with "; " after
// "invalid flag values: "; "" when there is none. A piece about a value
// that came from elsewhere than the command line starts with where it came
// from (`places`): "a.flags:3: -n=50 (want 1 to 10)", "N: -n=50 (...)".
std::string RefusedValues(const FlagSet& set, const Places& places);

}  // namespace orchard::base::flag::internal
