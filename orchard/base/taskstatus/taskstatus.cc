/*
 * Set and SetHook share one heap-allocated function object, created on the first call of
 * CurrentHook; while it is empty, Set drops the status.
 */
#include "orchard/base/taskstatus/taskstatus.h"

#include <utility>

#include "orchard/base/taskstatus/internal/hook.h"

namespace orchard::base::taskstatus {

namespace internal {

Hook& CurrentHook() {
  static Hook* const kHook = new Hook();
  return *kHook;
}

}  // namespace internal

void Set(const std::string& status) {
  const Hook& hook = internal::CurrentHook();
  if (hook) hook(status);
}

void SetHook(Hook hook) { internal::CurrentHook() = std::move(hook); }

}  // namespace orchard::base::taskstatus
