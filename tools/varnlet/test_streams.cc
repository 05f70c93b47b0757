/*
 * Captures what this process writes to descriptors 1 and 2 and masks the timestamps in it. A
 * CaptureSink supplies the descriptor, a StdRedirect puts it in place of the standard streams for
 * a scope, and Contents returns the text. With a pipe, the StdRedirect has to be gone before
 * Contents is called, since descriptors 1 and 2 are copies of the writing end and would keep the
 * read from reaching end of file.
 */
#include "tools/varnlet/test_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace orchard::tools::varnlet {
namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// "YYYY-MM-DDTHH:MM:SS" followed by "Z" or "+HH:MM" / "-HH:MM".
bool IsRFC3339Seconds(std::string_view v) {
  constexpr std::string_view kDate = "dddd-dd-ddTdd:dd:dd";
  constexpr std::string_view kOffset = "+dd:dd";
  const auto matches = [](std::string_view s, std::string_view pattern) {
    if (s.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
      // Only the shape is checked: 'd' takes a digit, '+' either sign, the rest itself, so
      // 2021-99-99T99:99:99Z passes.
      const bool ok = pattern[i] == 'd'   ? s[i] >= '0' && s[i] <= '9'
                      : pattern[i] == '+' ? s[i] == '+' || s[i] == '-'
                                          : s[i] == pattern[i];
      if (!ok) return false;
    }
    return true;
  };
  if (v.size() < kDate.size() || !matches(v.substr(0, kDate.size()), kDate)) return false;
  const std::string_view zone = v.substr(kDate.size());
  return zone == "Z" || matches(zone, kOffset);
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
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/varnlet.XXXXXX";
  // mkstemp writes the chosen name over the X's in `path`, which is the name unlinked below.
  write_fd_ = ::mkstemp(path.data());
  Check(write_fd_ >= 0, "mkstemp");
  ::unlink(path.c_str());
}

CaptureSink::~CaptureSink() {
  if (read_fd_ >= 0) ::close(read_fd_);
  if (write_fd_ >= 0) ::close(write_fd_);
}

std::string CaptureSink::Contents() {
  std::string text;
  char buf[4096];
  if (kind_ == Kind::kFile) {
    ssize_t n;
    // pread leaves the shared file offset where the writers have it, so Contents can be called
    // between writes.
    while ((n = ::pread(write_fd_, buf, sizeof buf, static_cast<off_t>(text.size()))) > 0) {
      text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
  }
  if (write_fd_ >= 0) {
    ::close(write_fd_);
    // The destructor then won't close it twice, and Fd() returns -1 from here on.
    write_fd_ = -1;
  }
  ssize_t n;
  while ((n = ::read(read_fd_, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  return text;
}

StdRedirect::StdRedirect(int out_fd, int err_fd) : saved_out_(::dup(1)), saved_err_(::dup(2)) {
  Check(saved_out_ >= 0 && saved_err_ >= 0, "dup");
  if (out_fd < 0) {
    ::close(1);
  } else {
    Check(::dup2(out_fd, 1) == 1, "dup2");
  }
  if (err_fd < 0) {
    ::close(2);
  } else {
    Check(::dup2(err_fd, 2) == 2, "dup2");
  }
}

StdRedirect::~StdRedirect() {
  ::dup2(saved_out_, 1);
  ::dup2(saved_err_, 2);
  ::close(saved_out_);
  ::close(saved_err_);
}

std::string MaskTimestamps(std::string_view text) {
  constexpr std::string_view kKey = "\"timestamp\":\"";
  std::string masked;
  std::size_t copied = 0;
  for (std::size_t at = text.find(kKey); at != std::string_view::npos;
       at = text.find(kKey, at + 1)) {
    const std::size_t value = at + kKey.size();
    const std::size_t end = text.find('"', value);
    if (end == std::string_view::npos) break;
    // `copied` stays put here, so the skipped value goes out unchanged with the next append.
    if (!IsRFC3339Seconds(text.substr(value, end - value))) continue;
    masked.append(text.substr(copied, value - copied));
    masked += "TS";
    copied = end;
  }
  masked.append(text.substr(copied));
  return masked;
}

}  // namespace orchard::tools::varnlet
