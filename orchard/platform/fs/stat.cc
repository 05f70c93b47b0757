/*
 * Reads a file's metadata, by path or from an open File, and reduces the system's stat record to a
 * FileInfo. Both entry points repeat a call that a signal interrupted and report other failures as
 * errors naming the path. Only a successful record reaches the shared conversion, so a failure
 * leaves the caller's FileInfo untouched.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "orchard/platform/errors/errorf.h"
#include "orchard/platform/fs/fs.h"
#include "orchard/platform/fs/internal/internal.h"

namespace orchard::platform::fs {
namespace {

// sec * 1e9 + nsec, saturated at the int64 ends: file systems keep times
// (years past 2262, or far before 1970) that nanoseconds in an int64 cannot
// hold.
std::int64_t UnixNanos(std::int64_t sec, std::int64_t nsec) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t ns;
  // Either step can overflow: sec 9223372036 with nsec 854775807 gives exactly kMax, and one
  // nanosecond more saturates. The sign of sec then picks the end.
  if (__builtin_mul_overflow(sec, std::int64_t{1'000'000'000}, &ns) ||
      __builtin_add_overflow(ns, nsec, &ns)) {
    return sec < 0 ? kMin : kMax;
  }
  return ns;
}

// Copies into `*info` what it holds of `st`.
void Fill(const struct stat& st, FileInfo* info) {
#if defined(__APPLE__)
  const struct timespec& mtime = st.st_mtimespec;
#else
  const struct timespec& mtime = st.st_mtim;
#endif
  info->uid = static_cast<unsigned>(st.st_uid);
  info->is_dir = S_ISDIR(st.st_mode);
  info->is_symlink = S_ISLNK(st.st_mode);
  info->is_regular = S_ISREG(st.st_mode);
  // Keeps only the nine permission bits; set-user-ID, set-group-ID and sticky are dropped, so
  // 04755 becomes 0755.
  info->perm = static_cast<unsigned>(st.st_mode & 0777);
  info->mtime_unix_ns =
      UnixNanos(static_cast<std::int64_t>(mtime.tv_sec), static_cast<std::int64_t>(mtime.tv_nsec));
}

}  // namespace

errors::Error Lstat(const std::string& path, FileInfo* info) {
  struct stat st;
  int rc;
  do {
    rc = ::lstat(path.c_str(), &st);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return errors::SystemError("lstat", path, errno);
  Fill(st, info);
  return {};
}

errors::Error Fstat(const File& file, FileInfo* info) {
  // Checked before the system call, so a closed file is reported as such and not as a bad
  // descriptor.
  if (!file.Valid()) return errors::Errorf("fstat {}: file already closed", file.path_);
  struct stat st;
  int rc;
  do {
    rc = ::fstat(file.fd_, &st);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return errors::SystemError("fstat", file.path_, errno);
  Fill(st, info);
  return {};
}

}  // namespace orchard::platform::fs
