/*
 * SetFileHook fills one process-wide slot, which Check reads on each call. With no hook, or one
 * that returns no error, Check returns none; a refusal comes back with the operation and path
 * before the hook's message.
 */
#include <vector>

#include "orchard/platform/errors/errorf.h"
#include "orchard/platform/fs/fs.h"
#include "orchard/platform/fs/internal/internal.h"
#include "orchard/platform/hookslot/hookslot.h"

namespace orchard::platform::fs {
namespace {

// Constant-initialised and trivially destructible, so usable at any point
// of the process's life.
constinit hookslot::HookSlot<FileHook> file_hook(kFileHookSetTwice);

}  // namespace

void SetFileHook(FileHook hook) { file_hook.Set(hook); }

FileHook CurrentFileHook() { return file_hook.Get(); }

namespace internal {

hookslot::HookSlot<FileHook>& FileHookSlot() { return file_hook; }

errors::Error Check(int perm, const std::string& path, std::int64_t op, std::string_view op_name) {
  // Read once, so the pointer tested for null is the one called.
  FileHook hook = file_hook.Get();
  if (hook == nullptr) return {};
  errors::Error refusal = hook(perm, path, op, std::vector<std::string>{});
  if (!refusal) return {};
  return errors::Errorf("{} {}: {}", op_name, path, refusal.Message());
}

}  // namespace internal
}  // namespace orchard::platform::fs
