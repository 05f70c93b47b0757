#include "orchard/base/flag_testing/catch_exit.h"

#include "orchard/platform/process/internal/state.h"

namespace orchard::base::flag_testing {
namespace {

using platform::process::internal::ExitHook;
using platform::process::internal::ExitHookSlot;

// What the exit hook throws: the status the process would have ended with.
struct ExitRequested {
  int status;
};

[[noreturn]] void ThrowExit(int status) { throw ExitRequested{status}; }

// Puts back the hook that was in place, also when `fn` throws.
class HookInPlace {
 public:
  explicit HookInPlace(ExitHook hook) : saved_(ExitHookSlot().exchange(hook)) {}
  ~HookInPlace() { ExitHookSlot().store(saved_); }
  HookInPlace(const HookInPlace&) = delete;
  HookInPlace& operator=(const HookInPlace&) = delete;

 private:
  ExitHook saved_;
};

}  // namespace

std::optional<int> CatchExit(const std::function<void()>& fn) {
  HookInPlace hook(ThrowExit);
  try {
    fn();
  } catch (const ExitRequested& exit) {
    return exit.status;
  }
  return std::nullopt;
}

}  // namespace orchard::base::flag_testing
