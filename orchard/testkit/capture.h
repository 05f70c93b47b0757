// Catching what code writes to a descriptor, for tests.
#pragma once

#include <functional>
#include <string>

namespace orchard::testkit {

// Somewhere for a descriptor's output to go: an unlinked temporary file, or
// a pipe whose reading end is read only once the writers are done (the texts
// of a test must then fit in the pipe's buffer). A forked child (a death
// test) inherits it, and the parent reads what the child wrote. Throws
// std::runtime_error when the file or pipe cannot be made.
class CaptureSink {
 public:
  enum class Kind { kFile, kPipe };
  explicit CaptureSink(Kind kind = Kind::kFile);
  ~CaptureSink();
  CaptureSink(const CaptureSink&) = delete;
  CaptureSink& operator=(const CaptureSink&) = delete;

  // The descriptor to write to.
  int Fd() const { return write_fd_; }

  // Everything written so far. For a pipe, closes the writing end first and
  // reads to the end, so every other copy of it must be closed by then.
  std::string Contents();

 private:
  Kind kind_;
  int read_fd_ = -1;
  int write_fd_ = -1;
};

// Points descriptors 1 and 2 at `out_fd` and `err_fd` (or closes one when
// given -1) for its lifetime and puts the originals back afterwards. Throws
// std::runtime_error when a descriptor cannot be duplicated.
class StdRedirect {
 public:
  StdRedirect(int out_fd, int err_fd);
  ~StdRedirect();
  StdRedirect(const StdRedirect&) = delete;
  StdRedirect& operator=(const StdRedirect&) = delete;

 private:
  int saved_out_;
  int saved_err_;
};

// Runs `fn` with descriptor `fd` (1 or 2, say) pointed at a temporary file,
// puts the original back (also when `fn` throws) and returns what was
// written there; "<capture failed>" when the file could not be made.
std::string CaptureFd(int fd, const std::function<void()>& fn);

}  // namespace orchard::testkit
