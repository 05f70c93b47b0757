// Pieces shared by the file layer's operations; not for use outside platform/fs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "orchard/platform/errors/errors.h"

namespace orchard::platform::fs::internal {

// Asks the installed file hook, if any, about operation `op` (named `op_name`
// in errors) on `path` needing `perm`. Returns none when the operation may go
// ahead, or "OP_NAME PATH: MESSAGE" with the hook's message when it is
// refused. Safe from any thread.
errors::Error Check(int perm, const std::string& path, std::int64_t op, std::string_view op_name);

}  // namespace orchard::platform::fs::internal
