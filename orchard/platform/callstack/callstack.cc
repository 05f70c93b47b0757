#include "orchard/platform/callstack/callstack.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace orchard::platform::callstack {
namespace {

// Frames deeper than this are still counted but have no name: the stack of a
// thread is plain constant-initialised storage, usable during static
// initialisation and never destroyed. Named frames nest a few deep; the
// bound keeps the stack at 1 KiB, since every new thread's thread-local
// block is cleared page by page when the thread starts.
constexpr int kMaxNamedFrames = 64;

struct Slot {
  const char* data;
  std::uint32_t size;  // names are short; a longer one is cut here
  bool identified;
};
static_assert(sizeof(Slot) == 16);

thread_local constinit std::array<Slot, kMaxNamedFrames> slots{};
thread_local constinit int depth = 0;

void Push(const char* data, std::size_t size, bool identified) {
  if (depth < kMaxNamedFrames) {
    const auto kept = static_cast<std::uint32_t>(std::min<std::size_t>(size, UINT32_MAX));
    slots[static_cast<std::size_t>(depth)] = {data, kept, identified};
  }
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
