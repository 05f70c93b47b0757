// Reading one flag file for -flagfile: its lines as arguments, each with
// its line number, under the parse's budget. See flag_file.h for the rules.
#pragma once

#include <memory>
#include <string>

#include "orchard/base/flag/internal/acting_value.h"
#include "orchard/platform/errors/errors.h"

namespace orchard::base::flag::internal {

// Reads the flag file `path` (as given: relative to the current folder),
// named by an argument from `parent` (null: outside any file), into
// `action->file`, `action->args` and `action->lines`, spending from
// `budget`. Returns why it cannot, naming the file: a loop through
// `parent`'s chain, too deep, not a regular file, too large, or a budget
// spent; `*action` then holds nothing read.
platform::errors::Error ReadFlagFile(const std::string& path,
                                     const std::shared_ptr<const FlagFileSource>& parent,
                                     ParseBudget& budget, Action* action);

}  // namespace orchard::base::flag::internal
