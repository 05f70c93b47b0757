// The checks that a declaration passes before its flag enters a set: the
// mistakes of a program's author that would otherwise end in a crash or in
// a flag that the command line can never reach.
#pragma once

#include <string>
#include <string_view>

#include "orchard/base/flag/flag.h"

namespace orchard::base::flag::internal {

// Why the command line can never set a flag named `flag_name` (it is empty,
// starts with "-" or holds "="), or "" when it can.
std::string_view UnsettableNameReason(std::string_view flag_name);

// Checks a declaration of `flag_name` into `set` by the package
// `import_path` before anything of it is entered. A null `value`, a value
// without its parse or format function (a Conversions record left
// incomplete) or an unsettable name is written to set.Output() as one line
// and panics with the same text:
//   "SET flag declared without a value: -NAME declared at: "PKG""
//   "SET flag declared without a parse function: -NAME declared at: "PKG""
//   ("format" in place of "parse" for a missing format function)
//   "SET flag name can never be set from a command line: "NAME" (WHY)
//    declared at: "PKG"" (one line)
// A flag declared into CommandLine after the command line was parsed is
// accepted, but one line on Output() says that the command line cannot set
// it:
//   "SET flag declared after the command line was parsed: -NAME declared at:
//    "PKG"; the command line cannot set it (declare it before grove::Init
//    parses the command line)" (one line)
void CheckDeclaration(FlagSet& set, const Value* value, const std::string& flag_name,
                      const std::string& import_path);

}  // namespace orchard::base::flag::internal
