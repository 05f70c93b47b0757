// The daily limit of the system log path: the marker directory and file.
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "orchard/base/toollog/internal/logger.h"
#include "orchard/platform/fs/fs.h"

namespace orchard::base::toollog::internal {
namespace {

namespace fs = platform::fs;

constexpr std::int64_t kDayNs = std::int64_t{24} * 60 * 60 * 1'000'000'000;

// The directory is used only when it is what this user made for itself: a
// real directory (no symbolic link), owned by the user, open to nobody else.
bool MarkerDirUsable(const std::string& path, unsigned uid) {
  fs::FileInfo info;
  if (fs::Lstat(path, &info)) return false;
  return info.uid == uid && info.is_dir && !info.is_symlink && info.perm == 0700;
}

}  // namespace

std::string MarkerDirName(unsigned uid) { return fmt::format("initgrove_syslog_dir.{}", uid); }

std::string MarkerFileName(const std::string& binary_label) {
  std::string name = binary_label;
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  for (char& c : name) {
    if (c == '.') c = '_';
  }
  return name;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  std::string joined = dir.empty() ? name : name.empty() ? dir : dir + "/" + name;
  if (joined.empty()) return "";
  bool rooted = joined.front() == '/';
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= joined.size()) {
    std::size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    std::string part = joined.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);  // a relative path may climb above its start
      }
      continue;
    }
    parts.push_back(part);
  }
  std::string clean = rooted ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) clean += '/';
    clean += parts[i];
  }
  return clean.empty() ? "." : clean;
}

std::optional<std::string> ShouldLog(const std::string& binary_label, const std::string& dir,
                                     const Settings& settings) {
  unsigned uid = settings.uid();
  std::string marker_dir = JoinPath(dir, MarkerDirName(uid));
  if (fs::MkdirAll(marker_dir, 0700)) return std::nullopt;
  // An existing directory keeps its mode: one that is not exactly 0700 is
  // refused, on every start, rather than changed.
  if (!MarkerDirUsable(marker_dir, uid)) return std::nullopt;

  std::string done_marker = JoinPath(marker_dir, MarkerFileName(binary_label));
  fs::FileInfo marker;
  if (fs::Lstat(done_marker, &marker)) return done_marker;
  std::int64_t now_ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(settings.now().time_since_epoch())
          .count();
  // A marker exactly a day old counts as old.
  if (marker.mtime_unix_ns > now_ns - kDayNs) return std::nullopt;
  return done_marker;
}

void WriteMarker(const std::string& path, unsigned uid) {
  // The marker sits in a folder of the user's own, where the user may have
  // put a link to another's file, a FIFO or a hard link: never follow a
  // link, never wait for a FIFO's reader, and truncate only once the
  // descriptor shows a regular file of the folder's owner.
  fs::File file;
  if (fs::OpenFile(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0600, &file)) return;
  fs::FileInfo info;
  if (fs::Fstat(file, &info) || !info.is_regular || info.uid != uid) return;
  if (::ftruncate(file.Fd(), 0) != 0) return;
  // Truncating a file that is already empty need not touch its modification
  // time on every system; the daily limit counts from it, so set it to now.
  (void)::futimens(file.Fd(), nullptr);
  // A marker that cannot be written only means another launch line sooner.
  (void)file.Close();
}

}  // namespace orchard::base::toollog::internal
