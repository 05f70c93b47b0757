// Steps of ImportPath that turn one function name into an import path;
// shared by the package and its tests only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orchard::base::importpath::internal {

// True when `fn` names a package initialisation, `ini` being the position of
// an occurrence of ".init" in `fn`: the text after that ".init" is empty, is
// exactly ".ializers", or is a dot or a middle dot (U+00B7) followed only by
// decimal digits (0-9, and above U+00FF any Unicode Nd character; none at
// all is fine). Invalid UTF-8 is neither a dot nor a digit.
// REQUIRES: fn.substr(ini, 5) == ".init".
bool IsInitFunction(std::string_view fn, std::size_t ini);

// The import path that a mangled function name carries: "main" for
// "__go_init_main", otherwise the decoded name up to its first dot.
std::string MangledImportPath(std::string_view func_name);

}  // namespace orchard::base::importpath::internal
