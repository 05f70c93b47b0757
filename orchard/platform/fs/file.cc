#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "orchard/platform/errors/errorf.h"
#include "orchard/platform/fs/fs.h"
#include "orchard/platform/fs/internal/internal.h"

namespace orchard::platform::fs {
namespace {

// The permission code that an open with `flags` needs. Any access mode other
// than read only or write only (read-write, or a platform's special modes)
// is treated as needing both.
int PermissionCode(int flags) {
  switch (flags & O_ACCMODE) {
    case O_RDONLY:
      return kPermRead;
    case O_WRONLY:
      return kPermWrite;
    default:
      return kPermReadWrite;
  }
}

// Closes `fd`. A close interrupted by a signal has still released the
// descriptor, so it is not retried and not reported.
int CloseDescriptor(int fd) {
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

}  // namespace

File::File(File&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (Valid()) CloseDescriptor(fd_);
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

File::~File() {
  if (Valid()) CloseDescriptor(fd_);
}

errors::Error File::Close() {
  if (!Valid()) return errors::Errorf("close {}: file already closed", path_);
  int err = CloseDescriptor(fd_);
  fd_ = -1;
  if (err != 0) return errors::SystemError("close", path_, err);
  return {};
}

errors::Error OpenFile(const std::string& path, int flags, unsigned mode, File* file) {
  if (errors::Error refusal = internal::Check(PermissionCode(flags), path, kOpOpen, "open")) {
    return refusal;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errors::SystemError("open", path, errno);
  *file = File(fd, path);
  return {};
}

errors::Error Remove(const std::string& path) {
  if (errors::Error refusal = internal::Check(kPermRemove, path, kOpRemove, "remove")) {
    return refusal;
  }
  if (::unlink(path.c_str()) == 0) return {};
  int err = errno;
  // unlink refuses directories (EISDIR on Linux, EPERM elsewhere); an empty
  // directory is removed with rmdir instead.
  struct stat st;
  if ((err == EISDIR || err == EPERM) && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    if (::rmdir(path.c_str()) == 0) return {};
    err = errno;
  }
  return errors::SystemError("remove", path, err);
}

}  // namespace orchard::platform::fs
