#include "orchard/platform/task/task.h"

#include <exception>
#include <thread>
#include <utility>

namespace orchard::platform::task {

bool Start(std::function<void()> body) noexcept {
  // std::thread reports a thread the system refuses (EAGAIN) as
  // std::system_error and a state it cannot allocate as std::bad_alloc;
  // either way no thread exists and the body is not run.
  try {
    std::thread(std::move(body)).detach();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace orchard::platform::task
