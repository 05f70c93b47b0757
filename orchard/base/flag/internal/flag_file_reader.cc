#include "orchard/base/flag/internal/flag_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "orchard/base/flag/flag_file.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/fs/fs.h"

namespace orchard::base::flag::internal {
namespace {

using platform::errors::Error;

// A file being read, known by its device and inode, so that another
// spelling of its path is still the same file.
struct OpenFlagFile {
  std::string path;
  dev_t device;
  ino_t inode;
};

struct Reading {
  std::vector<OpenFlagFile> open;  // the chain of including files, outermost first
  std::size_t total_bytes = 0;
  std::vector<std::string>* args;
};

constexpr std::string_view kBlanks = " \t\r\v\f";

std::string_view Trim(std::string_view line) {
  std::size_t first = line.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
}

// `path` as seen from the folder of the file `from`.
std::string Resolve(const std::string& from, const std::string& path) {
  if (path.starts_with('/')) return path;
  std::size_t slash = from.rfind('/');
  return slash == std::string::npos ? path : from.substr(0, slash + 1) + path;
}

// Reads the whole file `file` (opened from `path`) into `*text`, refusing
// what is not a regular file or is too large, and, with `reading`, a file
// that is already being read.
Error ReadWhole(const std::string& path, const platform::fs::File& file, Reading& reading,
                std::string* text) {
  struct stat st {};
  if (::fstat(file.Fd(), &st) != 0) return platform::errors::SystemError("fstat", path, errno);
  if (!S_ISREG(st.st_mode)) return platform::errors::Errorf("flag file {}: not a regular file", path);
  for (const OpenFlagFile& outer : reading.open) {
    if (outer.device == st.st_dev && outer.inode == st.st_ino) {
      return platform::errors::Errorf("flag file {} includes {}, which is being read: a loop",
                                      reading.open.back().path, path);
    }
  }
  reading.open.push_back({path, st.st_dev, st.st_ino});
  for (;;) {
    char buffer[8192];
    ssize_t n = ::read(file.Fd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return platform::errors::SystemError("read", path, errno);
    if (n == 0) return {};
    text->append(buffer, static_cast<std::size_t>(n));
    reading.total_bytes += static_cast<std::size_t>(n);
    if (text->size() > kMaxFlagFileBytes) {
      return platform::errors::Errorf("flag file {}: larger than {} bytes", path,
                                      kMaxFlagFileBytes);
    }
    if (reading.total_bytes > kMaxFlagFileTotalBytes) {
      return platform::errors::Errorf("flag file {}: the files read for one -flagfile hold more "
                                      "than {} bytes",
                                      path, kMaxFlagFileTotalBytes);
    }
  }
}

// The path that a line asks to include: "-flagfile=PATH" or "--flagfile=PATH"
// gives PATH; "-flagfile" or "--flagfile" alone gives the next line, for
// which `*takes_next` is set. Any other line gives nothing.
bool IncludeRequest(std::string_view line, std::string* path, bool* takes_next) {
  if (line.starts_with("--")) line.remove_prefix(1);
  if (!line.starts_with("-flagfile")) return false;
  line.remove_prefix(9);
  *takes_next = line.empty();
  if (*takes_next) return true;
  if (!line.starts_with('=')) return false;
  *path = std::string(line.substr(1));
  return true;
}

Error Expand(const std::string& path, Reading& reading) {
  if (reading.open.size() >= kMaxFlagFileDepth) {
    return platform::errors::Errorf("flag file {}: included more than {} files deep", path,
                                    kMaxFlagFileDepth);
  }
  platform::fs::File file;
  // Non-blocking, so that opening a pipe returns, to be refused as not a
  // regular file; reading a regular file never blocks anyway.
  if (Error err = platform::fs::OpenFile(path, O_RDONLY | O_NONBLOCK, 0, &file)) return err;
  std::string text;
  if (Error err = ReadWhole(path, file, reading, &text)) return err;
  bool expanding = true;
  bool path_next = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line = Trim(std::string_view(text).substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.starts_with('#')) continue;
    std::string included;
    if (path_next) {
      path_next = false;
      if (Error err = Expand(Resolve(path, std::string(line)), reading)) return err;
      continue;
    }
    if (expanding && IncludeRequest(line, &included, &path_next)) {
      if (path_next) continue;
      if (Error err = Expand(Resolve(path, included), reading)) return err;
      continue;
    }
    if (line == "--") expanding = false;
    reading.args->emplace_back(line);
  }
  if (path_next) {
    return platform::errors::Errorf("flag file {}: -flagfile on its last line names no file", path);
  }
  reading.open.pop_back();
  return {};
}

}  // namespace

Error ReadFlagFile(const std::string& path, std::vector<std::string>* args) {
  Reading reading{.open = {}, .total_bytes = 0, .args = args};
  return Expand(path, reading);
}

}  // namespace orchard::base::flag::internal
