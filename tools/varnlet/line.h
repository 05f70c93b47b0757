// The one way the tool makes and writes a line of JSON output.
//
// Every message line of every scenario, the ten plain ones and the hazards
// alike, is the text of OutputMessage::PutJSON in a Line (writer.h makes
// it), written to its stream by WriteTo in one Write. A hazard that writes a
// line that is not quite a message (cut short, with raw bytes inside, ended
// otherwise) bends that same text before writing it, so what a consumer sees
// next to a valid line differs from it only by the bend.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>

#include "orchard/platform/errors/errors.h"
#include "orchard/platform/io/io.h"
#include "tools/outputmessage/outputmessage.h"

namespace tools::varnlet {

// The bytes of one line, kept from one line to the next so that a long
// scenario allocates nothing per line. Encode, Insert and Widen leave room
// for kEndingRoom bytes past the text, so ending the line they make (a line
// feed, or a carriage return and a line feed) never moves it.
// Thread-compatible.
class Line {
 public:
  // Room past the text that Encode, Insert and Widen leave.
  static constexpr std::size_t kEndingRoom = 2;

  // Replaces the text with the JSON text of `msg`, without a line ending.
  // Throws std::bad_alloc when room for it cannot be had; the text is then
  // empty.
  void Encode(const outputmessage::OutputMessage& msg);

  // The text, valid until the next change.
  std::string_view Text() const { return {data_.get(), size_}; }

  // Appends `bytes` to the text. Throws std::bad_alloc when room cannot be
  // had, leaving the text as it was.
  void Append(std::string_view bytes) {
    if (size_ + bytes.size() > capacity_) Reserve(size_ + bytes.size());
    std::copy(bytes.begin(), bytes.end(), data_.get() + size_);
    size_ += bytes.size();
  }

  // Inserts `bytes` at `at` (REQUIRES: at <= Text().size()). Throws as
  // Append does.
  void Insert(std::size_t at, std::string_view bytes);

  // Opens `count` bytes at `at` (REQUIRES: at <= Text().size()), moving the
  // rest of the text after them, and returns where they start, for the
  // caller to fill. Grows the line to no more than its new size and
  // kEndingRoom, so a large line takes about its own size. Throws as
  // Append does.
  char* Widen(std::size_t at, std::size_t count);

  // Empties the text and returns where `size` bytes may be written, with
  // room for kEndingRoom past them, for a caller that fills the line
  // itself and then calls SetEnd. Throws as Append does.
  char* Overwrite(std::size_t size) {
    size_ = 0;
    if (size + kEndingRoom > capacity_) Reserve(size);
    return data_.get();
  }

  // Makes the text end at `end`, after a fill that Overwrite made room for
  // (REQUIRES: within that room).
  void SetEnd(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }

  // Keeps the first `size` bytes of the text (REQUIRES: size <=
  // Text().size()).
  void Cut(std::size_t size) { size_ = size; }

  // Writes the text to `stream` in one Write, which an FdWriter turns into
  // one write(2) where the stream takes it whole. Returns the write's error;
  // there is no retry.
  orchard::platform::errors::Error WriteTo(orchard::platform::io::Writer& stream) const {
    return stream.Write(Text());
  }

  // Writes the bytes from `from` up to `to` of the text to `stream` in one
  // Write, for a line written in pieces (REQUIRES: from <= to <=
  // Text().size()). Returns the write's error, as WriteTo does.
  orchard::platform::errors::Error WritePieceTo(orchard::platform::io::Writer& stream,
                                                std::size_t from, std::size_t to) const {
    return stream.Write(Text().substr(from, to - from));
  }

 private:
  // Makes room for a text of `size` bytes and kEndingRoom, keeping the text.
  void Reserve(std::size_t size);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace tools::varnlet
