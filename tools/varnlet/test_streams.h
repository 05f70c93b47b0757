// Test helpers: catch what the tool writes to descriptors 1 and 2.
#pragma once

#include <string>
#include <string_view>

namespace orchard::tools::varnlet {

// Somewhere for a standard stream to go: an unlinked temporary file, or a
// pipe whose reading end is read only once the writers are done (the texts
// of a test must fit in the pipe's buffer). A forked child (a death test)
// inherits it, and the parent reads what the child wrote.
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
// given -1) for its lifetime and puts the originals back afterwards.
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

// `text` with the value of every "timestamp" member that is a well-formed
// RFC 3339 text with whole seconds replaced by "TS"; other values are left
// alone, so a malformed timestamp shows in a comparison.
std::string MaskTimestamps(std::string_view text);

}  // namespace orchard::tools::varnlet
