// The daily limit of the system log path: the marker directory and file.
#include <fcntl.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "orchard/base/toollog/internal.h"
#include "orchard/platform/fs/fs.h"

namespace orchard::base::toollog {
namespace {

namespace fs = platform::fs;

constexpr std::int64_t kDayNs = std::int64_t{24} * 60 * 60 * 1'000'000'000;

// The directory is used only when it is what this user made for itself: a
// real directory (no symbolic link), owned by the user, open to nobody else.
bool markerDirUsable(const std::string& path, unsigned uid) {
  fs::FileInfo info;
  if (fs::Lstat(path, &info)) return false;
  return info.uid == uid && info.is_dir && !info.is_symlink && info.perm == 0700;
}

}  // namespace

std::string markerDirName(unsigned uid) { return fmt::format("initgrove_syslog_dir.{}", uid); }

std::string markerFileName(const std::string& binaryLabel) {
  std::string name = binaryLabel;
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  for (char& c : name) {
    if (c == '.') c = '_';
  }
  return name;
}

std::string joinPath(const std::string& dir, const std::string& name) {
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

std::optional<std::string> shouldLog(const std::string& binaryLabel, const std::string& dir) {
  const Settings& s = settings();
  unsigned uid = s.uid();
  std::string markerDir = joinPath(dir, markerDirName(uid));
  if (fs::MkdirAll(markerDir, 0700)) return std::nullopt;
  // An existing directory keeps its mode: one that is not exactly 0700 is
  // refused, on every start, rather than changed.
  if (!markerDirUsable(markerDir, uid)) return std::nullopt;

  std::string doneMarker = joinPath(markerDir, markerFileName(binaryLabel));
  fs::FileInfo marker;
  if (fs::Lstat(doneMarker, &marker)) return doneMarker;
  std::int64_t nowNs =
      std::chrono::duration_cast<std::chrono::nanoseconds>(s.now().time_since_epoch()).count();
  // A marker exactly a day old counts as old.
  if (marker.mtime_unix_ns > nowNs - kDayNs) return std::nullopt;
  return doneMarker;
}

void writeMarker(const std::string& path) {
  fs::File file;
  if (fs::OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC, 0600, &file)) return;
  // Truncating a file that is already empty need not touch its modification
  // time on every system; the daily limit counts from it, so set it to now.
  (void)::futimens(file.fd(), nullptr);
  file.Close();
}

}  // namespace orchard::base::toollog
