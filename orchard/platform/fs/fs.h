// The file layer: opening, removing and inspecting files, with a check hook
// that is asked before every open and every removal, so that a program can
// put a check of its own in front of every file operation made through it.
//
// Every failure is an errors::Error whose text has the shape
// "OP PATH: REASON", OP naming the operation ("open", "remove", "mkdir",
// "lstat", "fstat", "close"), PATH the path as the caller gave it and REASON the
// system's description of the failure or the hook's refusal.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "orchard/platform/errors/errors.h"

namespace orchard::platform::fs {

// A check asked before a file operation. `perm` says what the operation needs
// (1 read only, 2 write only, 3 read and write, 4 removal), `path` is the path
// as the caller gave it, `op` names the operation (2 open, 4 remove) and
// `args` holds extra arguments (none for open and remove). Returns none to
// allow the operation, or an error to refuse it. May be called from any
// thread, so it must be thread-safe.
using FileHook = errors::Error (*)(int perm, const std::string& path, std::int64_t op,
                                   const std::vector<std::string>& args);

// Permission codes passed to a FileHook.
inline constexpr int kPermRead = 1;
inline constexpr int kPermWrite = 2;
inline constexpr int kPermReadWrite = 3;
inline constexpr int kPermRemove = 4;

// Operation codes passed to a FileHook.
inline constexpr std::int64_t kOpOpen = 2;
inline constexpr std::int64_t kOpRemove = 4;

// Installs the process-wide file hook that OpenFile and Remove ask. The slot
// is filled once: a second call panics with
// "SetFileHook called more than once" (a null `hook` fills it too, with no
// check). Call while the process initialises, before other threads use the
// file layer; safe from any thread all the same, as the slot is an atomic
// whole value.
void SetFileHook(FileHook hook);

// The hook in the slot, or nullptr when none is installed. Safe from any
// thread.
FileHook CurrentFileHook();

// The panic text of a second SetFileHook.
inline constexpr const char* kFileHookSetTwice = "SetFileHook called more than once";

struct FileInfo;

// An open file descriptor that this object owns. Movable, not copyable; the
// descriptor is closed when the object is destroyed (errors then ignored).
// Thread-compatible.
class File {
 public:
  // A File that owns nothing.
  File() = default;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // The descriptor; -1 when this File owns none.
  int Fd() const { return fd_; }

  // True while this File owns a descriptor.
  bool Valid() const { return fd_ >= 0; }

  // Closes the descriptor; afterwards Valid() is false. Returns the error of
  // close(2) ("close PATH: REASON"), or "close PATH: file already closed"
  // when this File owns no descriptor.
  errors::Error Close();

 private:
  friend errors::Error OpenFile(const std::string& path, int flags, unsigned mode, File* file);
  friend errors::Error Fstat(const File& file, FileInfo* info);
  File(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

  int fd_ = -1;
  std::string path_;
};

// Opens `path` as open(2) does with `flags` (O_RDONLY, O_WRONLY or O_RDWR,
// with O_CREAT, O_TRUNC, ...) and, when a file is created, `mode` (the umask
// applies). The descriptor is always close-on-exec. First asks the installed
// file hook, if any, with the permission code of the access mode (read only
// 1, write only 2, anything else 3), the path, operation code 2 and no extra
// arguments; a refusal returns "open PATH: MESSAGE" with the hook's message
// and touches nothing. On success `*file` owns the new descriptor (whatever
// it owned before is closed); on failure `*file` is left as it was.
// REQUIRES: file != nullptr. Safe from any thread.
errors::Error OpenFile(const std::string& path, int flags, unsigned mode, File* file);

// Removes the file, symbolic link or empty directory at `path` (a symbolic
// link itself, never what it points to). First asks the installed file hook,
// if any, with permission code 4, the path, operation code 4 and no extra
// arguments; a refusal returns "remove PATH: MESSAGE" and removes nothing.
// Safe from any thread.
errors::Error Remove(const std::string& path);

// Creates the directory `path` with permission bits `mode` (the umask
// applies), and every missing parent with the same mode. An existing
// directory, or a symbolic link to one, is success and keeps its mode. Fails
// with "mkdir PATH: REASON" when a non-directory stands at `path` or at one of
// its parents, or when a directory cannot be made. Not asked of the file
// hook. Safe from any thread.
errors::Error MkdirAll(const std::string& path, unsigned mode);

// What Lstat and Fstat report about a file.
struct FileInfo {
  unsigned uid = 0;                // owner's user id
  bool is_dir = false;             // a directory (never true for a symbolic link)
  bool is_symlink = false;         // a symbolic link
  bool is_regular = false;         // a regular file (never true for a symbolic link)
  unsigned perm = 0;               // the nine permission bits, e.g. 0700
  std::int64_t mtime_unix_ns = 0;  // modification time, nanoseconds since the
                                   // Unix epoch, saturated at the int64 ends
};

// Reads the status of `path` without following a symbolic link at its end.
// On success fills `*info`; on failure returns "lstat PATH: REASON" and leaves
// `*info` as it was. REQUIRES: info != nullptr. Safe from any thread.
errors::Error Lstat(const std::string& path, FileInfo* info);

// Reads the status of the file that `file` has open: what was opened, even
// when the path now names something else. On success fills `*info`; on
// failure returns "fstat PATH: REASON" (PATH as it was opened, "file already
// closed" as REASON for a File that owns nothing) and leaves `*info` as it
// was. REQUIRES: info != nullptr. Safe from any thread.
errors::Error Fstat(const File& file, FileInfo* info);

}  // namespace orchard::platform::fs
