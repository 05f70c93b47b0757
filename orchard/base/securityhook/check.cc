#include <atomic>

#include "orchard/base/securityhook/securityhook.h"

namespace orchard::base::securityhook {
namespace {

// The checker slots, empty at start and read as a whole from any thread.
// Constant-initialised and trivially destructible, so a check may run at any
// point of the process's life.
std::atomic<platform::fs::FileHook> file_hook{nullptr};
std::atomic<platform::net::DialHook> dial_hook{nullptr};

}  // namespace

platform::errors::Error CheckFileOperation(int perm, const std::string& path, std::int64_t op,
                                           const std::vector<std::string>& args) {
  platform::fs::FileHook checker = file_hook.load();
  if (checker == nullptr) return {};
  return checker(perm, path, op, args);
}

platform::errors::Error CheckNetConnection(const std::string& network, const std::string& address) {
  platform::net::DialHook checker = dial_hook.load();
  if (checker == nullptr) return {};
  return checker(network, address);
}

void SetFileChecker(platform::fs::FileHook checker) { file_hook.store(checker); }

void SetDialChecker(platform::net::DialHook checker) { dial_hook.store(checker); }

}  // namespace orchard::base::securityhook
