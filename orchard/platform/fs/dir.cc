#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "orchard/platform/fs/fs.h"
#include "orchard/platform/fs/internal/internal.h"

namespace orchard::platform::fs {
namespace {

// The parent of `path` with separators at its end removed ("a/b//c/" gives
// "a/b", "/a" gives "/"); empty when `path` has a single relative part.
std::string Parent(const std::string& path) {
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  std::size_t slash = path.rfind('/', end - 1);
  if (slash == std::string::npos) return "";
  while (slash > 0 && path[slash - 1] == '/') --slash;
  return slash == 0 ? "/" : path.substr(0, slash);
}

// What stands at a path, following symbolic links.
enum class Standing { kNothing, kDirectory, kOther };

Standing WhatStands(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Standing::kNothing;
  return S_ISDIR(st.st_mode) ? Standing::kDirectory : Standing::kOther;
}

}  // namespace

errors::Error MkdirAll(const std::string& path, unsigned mode) {
  // Walk up to the nearest part that exists, remembering what is missing;
  // a loop rather than recursion, so a very long path cannot exhaust the
  // stack.
  std::vector<std::string> missing;
  for (std::string current = path; !current.empty(); current = Parent(current)) {
    Standing standing = WhatStands(current);
    if (standing == Standing::kDirectory) break;
    if (standing == Standing::kOther) return errors::SystemError("mkdir", current, ENOTDIR);
    missing.push_back(current);
    if (current == "/") break;
  }
  if (path.empty()) missing.push_back(path);
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), static_cast<mode_t>(mode)) == 0) continue;
    int err = errno;
    // Someone else may have made it meanwhile, or the part is a "." or "..".
    if (WhatStands(*it) == Standing::kDirectory) continue;
    return errors::SystemError("mkdir", *it, err);
  }
  return {};
}

}  // namespace orchard::platform::fs
