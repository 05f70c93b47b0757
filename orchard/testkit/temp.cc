/*
 * Makes, reads and removes the files and directories that tests work on, through system calls.
 * TempDir and OpenTempFile both create their entries under the root that TempRoot picks; a TempDir
 * hands its path to RemoveAll when it is destroyed, while a temporary file loses its name at once.
 * OpenInputFile builds on OpenTempFile, and ReadFile on ReadAll. TempDir and WriteFile report a
 * failure to the running test; the other functions show it in what they return.
 */
#include "orchard/testkit/temp.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "orchard/platform/errors/errors.h"

namespace orchard::testkit {
namespace {

std::string TempRoot() {
  const char* tmpdir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; otherwise the patterns below would start at the root
  // directory.
  return tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
}

// Gives the owner every permission on a directory, so that what is inside
// it can be listed and removed.
int OpenUp(const char* path, const struct stat* st, int type, FTW*) {
  // The other mode bits stay: 0 becomes 0700 and 0555 becomes 0755.
  if (type == FTW_D || type == FTW_DNR) (void)::chmod(path, (st->st_mode & 07777) | S_IRWXU);
  return 0;
}

int RemoveOne(const char* path, const struct stat*, int, FTW*) {
  // An entry already gone counts as removed; any other failure returns -1, which ends the walk.
  return ::remove(path) == 0 || errno == ENOENT ? 0 : -1;
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = TempRoot() + "/orchard_test_XXXXXX";
  // mkdtemp replaces the X's in place, so `pattern` then holds the real path.
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << platform::errors::SystemError("mkdtemp", pattern, errno).Message();
    return;
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  if (!path_.empty() && !RemoveAll(path_)) ADD_FAILURE() << "could not remove " << path_;
}

bool RemoveAll(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISDIR(st.st_mode)) {
    // Opened up first, top down, so that the removal, bottom up, can enter
    // every directory.
    (void)::nftw(path.c_str(), OpenUp, 16, FTW_PHYS);
    // FTW_DEPTH reports a directory after its contents, since remove() refuses one that is not
    // empty.
    return ::nftw(path.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS) == 0;
  }
  return ::remove(path.c_str()) == 0;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

int OpenTempFile() {
  std::string pattern = TempRoot() + "/orchard_test_XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

int OpenInputFile(std::string_view data) {
  const int fd = OpenTempFile();
  if (fd < 0) return -1;
  for (std::size_t at = 0; at < data.size();) {
    // pwrite leaves the descriptor's offset at 0, so a child that inherits it reads from the first
    // byte.
    const ssize_t n = ::pwrite(fd, data.data() + at, data.size() - at, static_cast<off_t>(at));
    if (n <= 0 && errno != EINTR) {
      ::close(fd);
      return -1;
    }
    if (n > 0) at += static_cast<std::size_t>(n);
  }
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

std::string ReadAll(int fd) {
  std::string all;
  char buf[4096];
  off_t at = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    all.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
  return all;
}

void WriteFile(const std::string& path, const std::string& data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << platform::errors::SystemError("open", path, errno).Message();
  const ssize_t n = ::write(fd, data.data(), data.size());
  ::close(fd);
  // A partial write is not continued; it fails the test here.
  ASSERT_EQ(n, static_cast<ssize_t>(data.size())) << path;
}

std::string ReadFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "<none>";
  std::string text = ReadAll(fd);
  ::close(fd);
  return text;
}

std::vector<std::string> DirNames(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace orchard::testkit
