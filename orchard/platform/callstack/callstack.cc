#include "orchard/platform/callstack/callstack.h"

#include <array>
#include <cstddef>

namespace orchard::platform::callstack {
namespace {

// Frames deeper than this are still counted but have no name: the stack of a
// thread is plain constant-initialised storage, usable during static
// initialisation and never destroyed.
constexpr int kMaxNamedFrames = 256;

struct Slot {
  const char* data;
  std::size_t size;
  bool identified;
};

thread_local constinit std::array<Slot, kMaxNamedFrames> slots{};
thread_local constinit int depth = 0;

void Push(const char* data, std::size_t size, bool identified) {
  if (depth < kMaxNamedFrames) slots[static_cast<std::size_t>(depth)] = {data, size, identified};
  ++depth;
}

}  // namespace

Frame::Frame(std::string_view name) { Push(name.data(), name.size(), true); }

Frame::Frame(Unidentified) { Push(nullptr, 0, false); }

Frame::~Frame() { --depth; }

FrameInfo Lookup(int skip) {
  if (skip < 0 || skip >= depth) return {};
  int index = depth - 1 - skip;
  FrameInfo info;
  info.exists = true;
  if (index >= kMaxNamedFrames) return info;
  const Slot& slot = slots[static_cast<std::size_t>(index)];
  if (!slot.identified) return info;
  info.identified = true;
  info.name = std::string_view(slot.data, slot.size);
  return info;
}

int Depth() { return depth; }

}  // namespace orchard::platform::callstack
