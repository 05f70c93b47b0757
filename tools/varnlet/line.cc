#include "tools/varnlet/line.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tools::varnlet {
namespace {

// Above this worst case (six bytes for every byte of the texts), the room
// for a message is measured from its texts instead: a large body then
// takes about its own size, not six times that.
constexpr std::size_t kMeasureAbove = std::size_t{1} << 16;

}  // namespace

void Line::Reserve(std::size_t size) {
  const std::size_t needed = size + kEndingRoom;
  if (needed <= capacity_) return;
  // At least doubled, so that lines growing one by one cost little; but
  // never more than asked for when the text is far larger than the room
  // held so far, so a large line takes about its own size.
  const std::size_t grown = std::max(needed, std::min(2 * capacity_, needed + kMeasureAbove));
  auto data = std::make_unique_for_overwrite<char[]>(grown);
  if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = grown;
}

void Line::Encode(const outputmessage::OutputMessage& msg) {
  size_ = 0;
  std::size_t room = msg.MaxJSONSize();
  if (room > kMeasureAbove) room = msg.JSONRoom();
  Reserve(room);
  size_ = static_cast<std::size_t>(msg.PutJSON(data_.get()) - data_.get());
}

char* Line::Widen(std::size_t at, std::size_t count) {
  Reserve(size_ + count);
  char* const start = data_.get() + at;
  std::memmove(start + count, start, size_ - at);
  size_ += count;
  return start;
}

void Line::Insert(std::size_t at, std::string_view bytes) {
  std::memcpy(Widen(at, bytes.size()), bytes.data(), bytes.size());
}

}  // namespace tools::varnlet
