#include "orchard/base/taskstatus/taskstatus.h"

#include <utility>

namespace orchard::base::taskstatus {
namespace {

// Never destroyed, so Set stays usable while the process ends.
Hook& CurrentHook() {
  static Hook* const kHook = new Hook();
  return *kHook;
}

}  // namespace

void Set(const std::string& status) {
  const Hook& hook = CurrentHook();
  if (hook) hook(status);
}

void SetHook(Hook hook) { CurrentHook() = std::move(hook); }

HookSaver::HookSaver() : hook_(CurrentHook()) {}

HookSaver::~HookSaver() { CurrentHook() = std::move(hook_); }

}  // namespace orchard::base::taskstatus
