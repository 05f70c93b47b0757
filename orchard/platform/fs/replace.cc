#include "orchard/platform/fs/replace.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <utility>

#include "orchard/platform/errors/errorf.h"

namespace orchard::platform::fs {
namespace {

constexpr char kOp[] = "replace";

// How many names a temporary file is tried under before giving up: each
// clash means another file of that random name exists already.
constexpr int kNameAttempts = 64;

// The longest part of the target's name kept in the temporary file's name,
// so that the latter stays within the system's limit on a name.
constexpr std::size_t kMaxNamePart = 200;

// What stands at a path that is not a regular file, for a refusal.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

// None when `target` does not exist, or is a regular file this process may
// write; otherwise the refusal of it. Renaming over a file needs only the
// directory's permission, so a file the caller could not write itself
// (read-only, or another user's in a directory the caller may write) is
// refused here, as opening it for writing would be.
errors::Error CheckTarget(const std::string& target) {
  struct stat st;
  if (::lstat(target.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return errors::SystemError(kOp, target, errno);
  }
  if (!S_ISREG(st.st_mode)) {
    return errors::Errorf("{} {}: {}, not a regular file", kOp, target, KindOf(st.st_mode));
  }
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return errors::SystemError(kOp, target, errno);
  }
  return {};
}

// Six letters and digits that make a temporary file's name unlikely to be
// taken: from the system's random source, or failing that from the clock, the
// process id and a counter.
std::string RandomTag() {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t x = static_cast<std::uint64_t>(
                          std::chrono::steady_clock::now().time_since_epoch().count()) ^
                      (static_cast<std::uint64_t>(::getpid()) << 32) ^
                      (counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15ULL);
    for (unsigned char& b : bytes) {
      b = static_cast<unsigned char>(x);
      x = (x >> 8) | (x << 56);
      x *= 0x2545F4914F6CDD1DULL;
    }
  }
  std::string tag;
  for (const unsigned char b : bytes) tag += kDigits[b % (sizeof kDigits - 1)];
  return tag;
}

// The temporary file's path for `target` around `tag`.
std::string TempPathFor(const std::string& target, const std::string& tag) {
  const std::size_t slash = target.rfind('/');
  const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  std::string path = target.substr(0, name_at);
  path += '.';
  path += target.substr(name_at, kMaxNamePart);
  path += '.';
  path += tag;
  path += ".tmp";
  return path;
}

// Whether a failure to create a file is about the path itself (a missing or
// misnamed directory on the way), not about what its directory allows.
bool IsPathFailure(int err) {
  return err == ENOENT || err == ENOTDIR || err == ELOOP || err == ENAMETOOLONG;
}

}  // namespace

std::string DirectoryOf(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  if (slash == std::string::npos) return ".";
  const std::size_t end = target.find_last_not_of('/', slash);
  return end == std::string::npos ? "/" : target.substr(0, end + 1);
}

Replacement::Replacement(Replacement&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::exchange(other.temp_, {})),
      file_(std::move(other.file_)) {}

Replacement& Replacement::operator=(Replacement&& other) noexcept {
  if (this != &other) {
    Discard();
    target_ = std::move(other.target_);
    temp_ = std::exchange(other.temp_, {});
    file_ = std::move(other.file_);
  }
  return *this;
}

Replacement::~Replacement() { Discard(); }

errors::Error Replacement::Write(std::string_view data) {
  if (!Valid()) return errors::Errorf("{} {}: file already closed", kOp, target_);
  while (!data.empty()) {
    const ssize_t n = ::write(file_.Fd(), data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errors::SystemError(kOp, target_, errno);
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

errors::Error Replacement::Commit() {
  if (!Valid()) return errors::Errorf("{} {}: file already closed", kOp, target_);
  // The steps in order; the first that fails ends the commit.
  const auto finish = [&]() -> errors::Error {
    if (::fsync(file_.Fd()) != 0) return errors::SystemError(kOp, target_, errno);
    if (const errors::Error closed = file_.Close()) {
      return errors::SystemError(kOp, target_, closed.Errno());
    }
    if (errors::Error refusal = CheckTarget(target_)) return refusal;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
      return errors::SystemError(kOp, target_, errno);
    }
    return {};
  };
  errors::Error failure = finish();
  if (failure) {
    Discard();
  } else {
    temp_.clear();
  }
  return failure;
}

void Replacement::Discard() {
  if (temp_.empty()) return;
  (void)file_.Close();
  (void)Remove(temp_);
  temp_.clear();
}

errors::Error BeginReplace(const std::string& target, unsigned mode, Replacement* replacement) {
  if (errors::Error refusal = CheckTarget(target)) return refusal;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string temp = TempPathFor(target, RandomTag());
    File file;
    const errors::Error failure =
        OpenFile(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode, &file);
    if (failure && failure.Errno() == EEXIST) continue;
    if (failure && IsPathFailure(failure.Errno())) {
      return errors::SystemError(kOp, target, failure.Errno());
    }
    if (failure && failure.Errno() != 0) {
      return errors::SystemError(
          kOp, target + ": " + kCannotCreateTemp + DirectoryOf(target), failure.Errno());
    }
    if (failure) return failure;  // the file hook's refusal
    Replacement made;
    made.target_ = target;
    made.temp_ = temp;
    made.file_ = std::move(file);
    *replacement = std::move(made);
    return {};
  }
  return errors::SystemError(kOp, target, EEXIST);
}

}  // namespace orchard::platform::fs
