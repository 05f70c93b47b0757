#include <atomic>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/fs/internal/internal.h"
#include "platform/panic/panic.h"

namespace orchard::platform::fs {
namespace {

// The installed file hook; filled at most once, read as a whole from any
// thread. Constant-initialised and trivially destructible, so it is usable
// at any point of the process's life.
std::atomic<FileHook> fileHook{nullptr};

}  // namespace

void SetFileHook(FileHook hook) {
  FileHook expected = nullptr;
  if (!fileHook.compare_exchange_strong(expected, hook)) {
    panic::Raise("SetFileHook called more than once");
  }
}

namespace internal {

errors::Error Check(int perm, const std::string& path, std::int64_t op, std::string_view op_name) {
  FileHook hook = fileHook.load();
  if (hook == nullptr) return {};
  errors::Error refusal = hook(perm, path, op, std::vector<std::string>{});
  if (!refusal) return {};
  return errors::Errorf("{} {}: {}", op_name, path, refusal.message());
}

}  // namespace internal
}  // namespace orchard::platform::fs
