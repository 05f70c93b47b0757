// What the declarations of the choice and double kinds check and add, shared
// by the package-level declarations and those of a FlagSet.
#pragma once

#include <string>
#include <vector>

namespace orchard::base::flag::internal {

// Panics unless `choices` is a non-empty list of distinct non-empty words
// that holds `value`: a choice flag must list a default that parses back.
void CheckChoices(const std::string& flag_name, const std::string& value,
                  const std::vector<std::string>& choices);

// The usage text that a choice flag records: `usage`, a blank when it is not
// empty, then "(one of A, B, C)".
std::string ChoiceUsage(const std::string& usage, const std::vector<std::string>& choices);

// Panics when `value` is NaN, which no command line can give back.
void CheckDoubleDefault(const std::string& flag_name, double value);

}  // namespace orchard::base::flag::internal
