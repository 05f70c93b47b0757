#include "orchard/platform/fs/read.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "orchard/platform/errors/errorf.h"

namespace orchard::platform::fs {
namespace {

// Reads up to `size` bytes into `at`, retrying a read a signal interrupted.
// Returns the count, 0 at the end, or -1 with errno set.
ssize_t ReadSome(int fd, char* at, std::size_t size) {
  ssize_t n;
  do {
    n = ::read(fd, at, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

}  // namespace

errors::Error ReadAll(const File& file, const std::string& path, std::size_t max_size,
                      std::string* text) {
  text->clear();
  constexpr std::size_t kStep = std::size_t{64} << 10;
  for (;;) {
    const std::size_t used = text->size();
    // One byte past the maximum is asked for, so that a file of exactly
    // max_size bytes reads whole and a larger one is seen to be larger.
    const std::size_t want = std::min(kStep, max_size + 1 - used);
    text->resize(used + want);
    const ssize_t n = ReadSome(file.Fd(), text->data() + used, want);
    if (n < 0) {
      const int err = errno;
      return errors::SystemError("read", path, err);
    }
    text->resize(used + static_cast<std::size_t>(n));
    if (n == 0) return {};
    if (text->size() > max_size) {
      return errors::Errorf("read {}: larger than {} bytes", path, max_size);
    }
  }
}

LineReader::LineReader(const File& file, std::string path, std::size_t max_line,
                       std::size_t read_size)
    : fd_(file.Fd()),
      path_(std::move(path)),
      max_line_(max_line),
      read_size_(std::max<std::size_t>(read_size, 1)) {}

errors::Error LineReader::Fill(bool* got_more) {
  *got_more = false;
  if (eof_) return {};
  // Keep only the bytes not yet given out, at the front.
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // Never more room than a line of the maximum, its line feed and one read.
  if (buffer_.size() - end_ < read_size_) {
    const std::size_t most = max_line_ + 1 + read_size_;
    buffer_.resize(std::max(std::min(buffer_.size() * 2, most), end_ + read_size_));
  }
  const ssize_t n = ReadSome(fd_, buffer_.data() + end_, buffer_.size() - end_);
  if (n < 0) {
    const int err = errno;
    return errors::SystemError("read", path_, err);
  }
  if (n == 0) {
    eof_ = true;
    return {};
  }
  end_ += static_cast<std::size_t>(n);
  *got_more = true;
  return {};
}

errors::Error LineReader::Next(std::string_view* line, bool* at_end) {
  *line = {};
  *at_end = false;
  if (failure_) return failure_;
  for (;;) {
    const char* const from = buffer_.data() + begin_ + scanned_;
    const std::size_t left = end_ - begin_ - scanned_;
    const void* feed = left > 0 ? std::memchr(from, '\n', left) : nullptr;
    const std::size_t length =
        feed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(feed) -
                                                   (buffer_.data() + begin_))
                        : end_ - begin_;
    if (length > max_line_) {
      too_long_ = true;
      failure_ = errors::Errorf("read {}: line {} is longer than {} bytes", path_,
                                line_number_ + 1, max_line_);
      ++line_number_;
      return failure_;
    }
    if (feed != nullptr) {
      ++line_number_;
      *line = std::string_view(buffer_.data() + begin_, length);
      begin_ += length + 1;
      scanned_ = 0;
      return {};
    }
    scanned_ = length;
    bool got_more = false;
    if (errors::Error err = Fill(&got_more)) {
      failure_ = err;
      ++line_number_;
      return failure_;
    }
    if (!got_more) {
      if (begin_ == end_) {
        *at_end = true;
        return {};
      }
      // The last line, with no line feed after it.
      ++line_number_;
      *line = std::string_view(buffer_.data() + begin_, end_ - begin_);
      begin_ = end_;
      scanned_ = 0;
      return {};
    }
  }
}

}  // namespace orchard::platform::fs
