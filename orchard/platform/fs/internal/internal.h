// Pieces shared by the file layer's operations, and its hook slot; not for use
// outside platform/fs but by tests, which save and restore the slot.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "orchard/platform/errors/errors.h"
#include "orchard/platform/fs/fs.h"
#include "orchard/platform/hookslot/hookslot.h"

namespace orchard::platform::fs::internal {

// The slot behind SetFileHook and CurrentFileHook. Tests keep a copy of it
// and assign the copy back to empty the slot again.
hookslot::HookSlot<FileHook>& FileHookSlot();

// Asks the installed file hook, if any, about operation `op` (named `op_name`
// in errors) on `path` needing `perm`. Returns none when the operation may go
// ahead, or "OP_NAME PATH: MESSAGE" with the hook's message when it is
// refused. Safe from any thread.
errors::Error Check(int perm, const std::string& path, std::int64_t op, std::string_view op_name);

}  // namespace orchard::platform::fs::internal
