/*
 * Output is caught at the descriptor level with dup and dup2, so direct writes are captured as
 * well as stdio output. CaptureSink supplies a descriptor to write to, StdRedirect aims 1 and 2 at
 * given descriptors while it lives, and CaptureFd does both jobs for one call. Text still in a
 * stdio buffer when the original descriptor returns goes there instead, so it must be flushed
 * before that.
 */
#include "orchard/testkit/capture.h"

#include <unistd.h>

#include <stdexcept>

#include "orchard/testkit/temp.h"

namespace orchard::testkit {
namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// Points `fd` at `target`, or closes it for -1.
void PointAt(int fd, int target) {
  if (target < 0) {
    ::close(fd);
  } else {
    Check(::dup2(target, fd) == fd, "dup2");
  }
}

}  // namespace

CaptureSink::CaptureSink(Kind kind) : kind_(kind) {
  if (kind == Kind::kPipe) {
    int fds[2];
    Check(::pipe(fds) == 0, "pipe");
    read_fd_ = fds[0];
    write_fd_ = fds[1];
    return;
  }
  write_fd_ = OpenTempFile();
  Check(write_fd_ >= 0, "mkstemp");
}

CaptureSink::~CaptureSink() {
  if (read_fd_ >= 0) ::close(read_fd_);
  if (write_fd_ >= 0) ::close(write_fd_);
}

std::string CaptureSink::Contents() {
  if (kind_ == Kind::kFile) return ReadAll(write_fd_);
  if (write_fd_ >= 0) {
    ::close(write_fd_);
    // Keeps a second call or the destructor from closing a number that may by then belong to
    // another descriptor; Fd() gives -1 from here on.
    write_fd_ = -1;
  }
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(read_fd_, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  return text;
}

StdRedirect::StdRedirect(int out_fd, int err_fd) : saved_out_(::dup(1)), saved_err_(::dup(2)) {
  if (saved_out_ < 0 || saved_err_ < 0) {
    // A constructor that throws gets no destructor call, so whichever copy was made is closed here
    // before Check throws.
    if (saved_out_ >= 0) ::close(saved_out_);
    if (saved_err_ >= 0) ::close(saved_err_);
    Check(false, "dup");
  }
  PointAt(1, out_fd);
  PointAt(2, err_fd);
}

StdRedirect::~StdRedirect() {
  ::dup2(saved_out_, 1);
  ::dup2(saved_err_, 2);
  ::close(saved_out_);
  ::close(saved_err_);
}

std::string CaptureFd(int fd, const std::function<void()>& fn) {
  const int file = OpenTempFile();
  if (file < 0) return "<capture failed>";
  const int saved = ::dup(fd);
  if (saved < 0 || ::dup2(file, fd) != fd) {
    if (saved >= 0) ::close(saved);
    ::close(file);
    return "<capture failed>";
  }
  // Puts `fd` back and closes the file also when `fn` throws.
  struct Restore {
    int fd;
    int saved;
    int file;
    ~Restore() {
      ::dup2(saved, fd);
      ::close(saved);
      ::close(file);
    }
  };
  Restore restore{fd, saved, file};
  fn();
  // The returned string is built before `restore` is destroyed, so the file is still open while it
  // is read.
  return ReadAll(file);
}

}  // namespace orchard::testkit
