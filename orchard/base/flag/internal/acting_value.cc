#include "orchard/base/flag/internal/acting_value.h"

#include <string>

#include "orchard/base/flag/internal/state.h"
#include "orchard/platform/process/process.h"

namespace orchard::base::flag::internal {

std::string Origin::Where() const {
  if (file == nullptr || line == 0) return "";
  return file->path + ":" + std::to_string(line);
}

bool PrivilegedStart() {
  bool (*answer)() = PackageState().privileged_start;
  return answer != nullptr ? answer() : platform::process::Privileged();
}

}  // namespace orchard::base::flag::internal
