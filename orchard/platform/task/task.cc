#include "orchard/platform/task/task.h"

#include <thread>
#include <utility>

namespace orchard::platform::task {

void Start(std::function<void()> body) { std::thread(std::move(body)).detach(); }

}  // namespace orchard::platform::task
