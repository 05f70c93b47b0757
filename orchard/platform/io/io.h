// Text writers: where messages, listings and output lines go.
//
// Standard output and standard error are written through these writers, one
// write per line and with no buffer of their own, so that lines written to
// both streams keep their order when the two lead to one place.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>
#include <string_view>

#include "orchard/platform/errors/errors.h"

namespace orchard::platform::io {

// Something that takes text. Write hands over the whole text or reports why
// it could not.
class Writer {
 public:
  virtual ~Writer() = default;
  // Writes all of `data`; returns the error of the write, or none.
  virtual errors::Error Write(std::string_view data) = 0;
  // Whether nothing written here can ever arrive any more (the reader went
  // away for good, or there is nowhere to write to). Once true it stays
  // true. Writers that cannot tell answer false.
  virtual bool Gone() const { return false; }
};

// Writes straight to a file descriptor with no buffer of its own: one Write
// is one write(2) call (more only when the kernel takes part of the text or
// a signal interrupts the call), so lines written from one thread to two
// descriptors that lead to one place keep their order. Thread-compatible; the
// descriptor is not owned.
//
// Write returns only when the whole text was taken or a real failure ended
// it: an interrupted call is repeated, a partial write goes on with the
// rest, and on a descriptor in non-blocking mode a write that would block
// (EAGAIN) waits until the descriptor is writable and goes on, so a slow
// reader gets every byte and never a torn text.
//
// A write that fails because the reader of a pipe or socket is gone (EPIPE)
// or because the descriptor is not open (EBADF) marks the writer gone: every
// later Write returns that error at once without calling write(2), since
// nothing could arrive. Any other failure (a full disk, an I/O error, ...)
// may pass, and the next Write tries again.
class FdWriter final : public Writer {
 public:
  // `name` names the stream in error texts, e.g. "/dev/stdout".
  FdWriter(int fd, std::string_view name) : fd_(fd), name_(name) {}
  errors::Error Write(std::string_view data) override;
  bool Gone() const override { return gone_errno_.load(std::memory_order_relaxed) != 0; }

 private:
  // Goes on after a first write that took `n` bytes of `data`, or failed
  // with `failure` when `n` is negative, until the text is written or a
  // real failure ends it. Out of line, so that the common case stays short.
  [[gnu::noinline]] errors::Error WriteRest(std::string_view data, ssize_t n, int failure);
  // Returns the error of `failure`, marking the writer gone for the
  // failures after which nothing could arrive.
  errors::Error Fail(int failure);

  int fd_;
  std::string_view name_;
  // The errno that marked the writer gone, or 0.
  std::atomic<int> gone_errno_{0};
};

// Collects what is written, for tests and for building texts.
class StringWriter final : public Writer {
 public:
  errors::Error Write(std::string_view data) override;
  const std::string& Str() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
};

// The process's standard output and standard error (descriptors 1 and 2).
// Never destroyed, so usable from any thread until the process ends.
Writer& Stdout();
Writer& Stderr();

// Ignores the signals whose default action kills a process on a failed
// write, so that the write fails with an error instead: SIGPIPE (a pipe or
// socket whose reader went away: EPIPE) and SIGXFSZ (a file at the
// file-size limit: EFBIG). Process-wide; idempotent. A later change of
// either disposition (to its default action, say) is the caller's own.
void IgnoreWriteSignals();

}  // namespace orchard::platform::io
