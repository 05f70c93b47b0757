#include "orchard/base/grove/flush.h"

#include <utility>

#include "orchard/base/grove/internal/startup.h"

#include <mutex>
#include <vector>

namespace orchard::base::grove {
namespace {

// Shared by the main thread and the start-up flusher, so never destroyed.
struct FlushList {
  std::mutex list_lock;  // guards list
  std::vector<FlushFunc> list;
  std::mutex run;  // held while a Flush runs the functions
};

FlushList& TheFlushList() {
  static FlushList* const kFlush = new FlushList();
  return *kFlush;
}

}  // namespace

namespace internal {

std::vector<FlushFunc> FlushFuncs() {
  FlushList& flush = TheFlushList();
  std::lock_guard<std::mutex> lock(flush.list_lock);
  return flush.list;
}

void SetFlushFuncs(std::vector<FlushFunc> funcs) {
  FlushList& flush = TheFlushList();
  std::lock_guard<std::mutex> lock(flush.list_lock);
  flush.list = std::move(funcs);
}

}  // namespace internal

void AddFlush(FlushFunc f) {
  FlushList& flush = TheFlushList();
  std::lock_guard<std::mutex> lock(flush.list_lock);
  flush.list.push_back(std::move(f));
}

void Flush() {
  FlushList& flush = TheFlushList();
  std::lock_guard<std::mutex> running(flush.run);
  std::vector<FlushFunc> taken;
  {
    std::lock_guard<std::mutex> lock(flush.list_lock);
    taken = flush.list;
  }
  for (auto it = taken.rbegin(); it != taken.rend(); ++it) (*it)();
}

}  // namespace orchard::base::grove
