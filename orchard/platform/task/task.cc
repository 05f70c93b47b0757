#include "orchard/platform/task/task.h"

#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace orchard::platform::task {
namespace {

using Tasks = std::vector<std::function<void()>>;

// The tasks noted by Start while StartTogether runs on this thread, or null.
thread_local Tasks* noted = nullptr;

// The body of the first thread of a group: makes the others' threads, then
// runs its own task.
void RunFirst(Tasks tasks) {
  for (std::size_t i = 1; i < tasks.size(); ++i) {
    try {
      std::thread(std::move(tasks[i])).detach();
    } catch (const std::system_error&) {
      tasks[i]();  // no thread to be had: run it here rather than drop it
    }
  }
  tasks.front()();
}

void StartGroup(Tasks tasks) {
  if (tasks.empty()) return;
  if (tasks.size() == 1) {
    std::thread(std::move(tasks.front())).detach();
    return;
  }
  std::thread(RunFirst, std::move(tasks)).detach();
}

}  // namespace

void Start(std::function<void()> body) {
  if (noted != nullptr) {
    noted->push_back(std::move(body));
    return;
  }
  std::thread(std::move(body)).detach();
}

void StartTogether(const std::function<void()>& start_up) {
  if (noted != nullptr) {  // nested: the outer call starts them
    start_up();
    return;
  }
  Tasks tasks;
  noted = &tasks;
  try {
    start_up();
  } catch (...) {
    noted = nullptr;
    StartGroup(std::move(tasks));
    throw;
  }
  noted = nullptr;
  StartGroup(std::move(tasks));
}

}  // namespace orchard::platform::task
