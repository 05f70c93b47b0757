#include <atomic>
#include <vector>

#include "orchard/platform/fs/fs.h"
#include "orchard/platform/fs/internal/internal.h"
#include "orchard/platform/panic/panic.h"

namespace orchard::platform::fs {
namespace {

// The installed file hook, read as a whole from any thread. `filled` is
// separate from the hook so that even a null hook counts as the one filling
// of the slot. Both are constant-initialised and trivially destructible, so
// they are usable at any point of the process's life.
std::atomic<bool> filled{false};
std::atomic<FileHook> file_hook{nullptr};

}  // namespace

void SetFileHook(FileHook hook) {
  if (filled.exchange(true)) panic::Raise(kFileHookSetTwice);
  file_hook.store(hook);
}

FileHook CurrentFileHook() { return file_hook.load(); }

FileHookSaver::FileHookSaver() : filled_(filled.load()), hook_(file_hook.load()) {}

FileHookSaver::~FileHookSaver() {
  file_hook.store(hook_);
  filled.store(filled_);
}

namespace internal {

errors::Error Check(int perm, const std::string& path, std::int64_t op, std::string_view op_name) {
  FileHook hook = file_hook.load();
  if (hook == nullptr) return {};
  errors::Error refusal = hook(perm, path, op, std::vector<std::string>{});
  if (!refusal) return {};
  return errors::Errorf("{} {}: {}", op_name, path, refusal.Message());
}

}  // namespace internal
}  // namespace orchard::platform::fs
