// Reading flag files for -flagfile: the lines of a file as arguments, with
// the files it includes read in their place. See flag_file.h for the rules.
#pragma once

#include <string>
#include <vector>

#include "orchard/platform/errors/errors.h"

namespace orchard::base::flag::internal {

// Appends the arguments of the flag file `path` (relative to the current
// folder) to `*args`; returns why it cannot, naming the file, with `*args`
// then holding what was read before the failure.
platform::errors::Error ReadFlagFile(const std::string& path, std::vector<std::string>* args);

}  // namespace orchard::base::flag::internal
