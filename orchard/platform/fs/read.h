// Reading files: whole, or a line at a time with memory bounded by the
// longest line rather than the file.
//
// Both read with read(2) into memory of their own, never by mapping the
// file, so that a file another process truncates or rewrites while it is
// read gives fewer or other bytes, never a signal. Failures are error
// values with the file layer's "OP PATH: REASON" texts; nothing here ends
// the process.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "orchard/platform/errors/errors.h"
#include "orchard/platform/fs/fs.h"

namespace orchard::platform::fs {

// Reads what is left of the file `file` has open, from its current offset
// to its end, into `*text` (replacing what it held). A file that grows past
// `max_size` bytes fails with "read PATH: larger than MAX bytes"; a failed
// read(2) with "read PATH: REASON" (its Errno() set); `*text` is then
// unspecified. A read interrupted by a signal is retried. `path` is the
// path the file was opened by, for the error texts. REQUIRES: text !=
// nullptr. Thread-compatible.
errors::Error ReadAll(const File& file, const std::string& path, std::size_t max_size,
                      std::string* text);

// Reads a file a line at a time: each line without its line feed, the last
// one also when no line feed ends it. It holds at most one line and one
// read's worth of bytes beyond it, so its memory follows the longest line.
// Thread-compatible.
class LineReader {
 public:
  // The bytes asked of each read(2) by default.
  static constexpr std::size_t kDefaultReadSize = std::size_t{64} << 10;

  // Reads the file `file` has open from its current offset; a line longer
  // than `max_line` bytes (its line feed not counted) fails. `read_size` is
  // what each read(2) asks for at least. `path` is the path the file was
  // opened by, for the error texts. `file` must outlive the reader.
  LineReader(const File& file, std::string path, std::size_t max_line,
             std::size_t read_size = kDefaultReadSize);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Sets `*line` to the next line, a view that holds until the next call,
  // and `*at_end` to false; at the end of the file sets `*at_end` to true
  // and `*line` to empty. Fails with "read PATH: REASON" when read(2) fails
  // (Errno() set), or with "read PATH: line N is longer than MAX bytes"
  // (TooLong() then true) without reading further. After a failure every
  // call fails the same way. REQUIRES: line, at_end != nullptr.
  errors::Error Next(std::string_view* line, bool* at_end);

  // The number of the line Next gave last, from 1; for a failure, the
  // line it was reading.
  std::size_t LineNumber() const { return line_number_; }

  // Whether the last failure was a line longer than the maximum.
  bool TooLong() const { return too_long_; }

 private:
  // Reads more bytes after the ones held; false at the end of the file.
  errors::Error Fill(bool* got_more);

  int fd_;
  std::string path_;
  std::size_t max_line_;
  std::size_t read_size_;
  std::string buffer_;
  std::size_t begin_ = 0;    // the first byte not yet given out
  std::size_t end_ = 0;      // the end of the bytes read
  std::size_t scanned_ = 0;  // bytes from begin_ known to hold no line feed
  std::size_t line_number_ = 0;
  bool eof_ = false;
  bool too_long_ = false;
  errors::Error failure_;
};

}  // namespace orchard::platform::fs
