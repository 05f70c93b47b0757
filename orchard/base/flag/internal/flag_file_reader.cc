#include "orchard/base/flag/internal/flag_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "orchard/base/flag/flag_file.h"
#include "orchard/platform/errors/errorf.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/fs/fs.h"
#include "orchard/platform/strconv/strconv.h"

namespace orchard::base::flag::internal {
namespace {

using platform::errors::Error;

constexpr std::string_view kBlanks = " \t\r\v\f";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view line) {
  std::size_t first = line.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
}

// Refuses the file `st`, about to be read from `path`, when a file of the
// chain `parent` is the same file (another spelling of its path, a link,
// included through the environment: the device and inode tell).
Error CheckNoLoop(const std::string& path, const struct stat& st,
                  const std::shared_ptr<const FlagFileSource>& parent) {
  for (const FlagFileSource* outer = parent.get(); outer != nullptr; outer = outer->parent.get()) {
    if (outer->device == st.st_dev && outer->inode == st.st_ino) {
      return platform::errors::Errorf("flag file {} includes {}, which is being read: a loop",
                                      platform::strconv::QuoteIfNeeded(parent->path),
                                      platform::strconv::QuoteIfNeeded(path));
    }
  }
  return {};
}

// Reads the whole of `file` (opened from the path that messages show as
// `path`, `size` bytes when opened) into `*text`, refusing a file larger than the limit of one file or than
// what the parse has left.
Error ReadWhole(const std::string& path, const platform::fs::File& file, std::size_t size,
                ParseBudget& budget, std::string* text) {
  auto too_large = [&](std::size_t bytes) -> Error {
    if (bytes > kMaxFlagFileBytes) {
      return platform::errors::Errorf("flag file {}: larger than {} bytes", path,
                                      kMaxFlagFileBytes);
    }
    if (budget.bytes + bytes > kMaxFlagFileTotalBytes) {
      return platform::errors::Errorf(
          "flag file {}: the flag files of one command line hold more than {} bytes", path,
          kMaxFlagFileTotalBytes);
    }
    return {};
  };
  if (Error err = too_large(size)) return err;
  text->reserve(size);
  for (;;) {
    char buffer[8192];
    ssize_t n = ::read(file.Fd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return platform::errors::SystemError("read", path, errno);
    if (n == 0) break;
    // A file that grows while it is read is judged by what was read.
    if (Error err = too_large(text->size() + static_cast<std::size_t>(n))) return err;
    text->append(buffer, static_cast<std::size_t>(n));
  }
  budget.bytes += text->size();
  return {};
}

}  // namespace

Error ReadFlagFile(const std::string& path, const std::shared_ptr<const FlagFileSource>& parent,
                   ParseBudget& budget, Action* action) {
  const std::size_t depth = parent == nullptr ? 1 : parent->depth + 1;
  // The path as messages show it: a control character or an invisible
  // blank in it is escaped.
  const std::string shown = platform::strconv::QuoteIfNeeded(path);
  if (depth > kMaxFlagFileDepth) {
    return platform::errors::Errorf("flag file {}: included more than {} files deep", shown,
                                    kMaxFlagFileDepth);
  }
  if (budget.opens >= kMaxFlagFileOpens) {
    return platform::errors::Errorf("flag file {}: more than {} flag files opened for one "
                                    "command line",
                                    shown, kMaxFlagFileOpens);
  }
  ++budget.opens;
  platform::fs::File file;
  // Non-blocking, so that opening a pipe returns, to be refused as not a
  // regular file; reading a regular file never blocks anyway.
  if (Error err = platform::fs::OpenFile(path, O_RDONLY | O_NONBLOCK, 0, &file)) {
    return err.Errno() != 0 ? platform::errors::SystemError("open", shown, err.Errno()) : err;
  }
  struct stat st {};
  if (::fstat(file.Fd(), &st) != 0) return platform::errors::SystemError("fstat", shown, errno);
  if (!S_ISREG(st.st_mode)) return platform::errors::Errorf("flag file {}: not a regular file", shown);
  if (Error err = CheckNoLoop(path, st, parent)) return err;
  std::string text;
  if (Error err = ReadWhole(shown, file, static_cast<std::size_t>(st.st_size), budget, &text)) {
    return err;
  }
  std::string_view rest = text;
  if (rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
  std::vector<std::string> args;
  std::vector<std::uint32_t> lines;
  std::uint32_t number = 0;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = Trim(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    ++number;
    if (line.empty() || line.starts_with('#')) continue;
    if (budget.args >= kMaxFlagFileArgs) {
      return platform::errors::Errorf("flag file {}: more than {} arguments in the flag files of "
                                      "one command line",
                                      shown, kMaxFlagFileArgs);
    }
    ++budget.args;
    args.emplace_back(line);
    lines.push_back(number);
  }
  action->file = std::make_shared<const FlagFileSource>(FlagFileSource{
      .path = path, .device = st.st_dev, .inode = st.st_ino, .parent = parent, .depth = depth});
  action->args = std::move(args);
  action->lines = std::move(lines);
  return {};
}

}  // namespace orchard::base::flag::internal
