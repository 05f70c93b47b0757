// Replacing a file only once its new content is whole: the content goes to a
// new temporary file beside the target, which is renamed over the target at
// the end. A failed or killed writer never truncates, replaces or deletes
// what it did not create; the earlier file stays as it was.
#pragma once

#include <string>
#include <string_view>

#include "orchard/platform/errors/errors.h"
#include "orchard/platform/fs/fs.h"

namespace orchard::platform::fs {

// The content of a file that is to replace `target` (or to create it). Made
// by BeginReplace; movable, not copyable. Destroying one that was not
// committed removes its temporary file (as Discard does). Thread-compatible.
//
// Errors have the shape "replace TARGET: REASON", TARGET the target's path
// as the caller gave it, REASON the system's description of the failure or
// why the target is refused.
class Replacement {
 public:
  // A Replacement that holds no file.
  Replacement() = default;
  Replacement(Replacement&& other) noexcept;
  Replacement& operator=(Replacement&& other) noexcept;
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  ~Replacement();

  // True from BeginReplace until Commit or Discard.
  bool Valid() const { return file_.Valid(); }

  // The temporary file's descriptor (write only, close-on-exec); -1 when
  // this holds no file.
  int Fd() const { return file_.Fd(); }

  // The temporary file's path: the target's directory, then
  // ".NAME.XXXXXX.tmp" with NAME the target's last component and XXXXXX six
  // random letters and digits. Empty when this holds no file.
  const std::string& TempPath() const { return temp_; }

  // Appends `data` to the temporary file, all of it (a write interrupted by
  // a signal or cut short goes on). On failure the content is incomplete:
  // Discard it. Fails with "replace TARGET: file already closed" when this
  // holds no file.
  errors::Error Write(std::string_view data);

  // Makes the content the target's: flushes it to the disk, closes the
  // temporary file and renames it over the target. Before the rename the
  // target is checked again as BeginReplace checks it, so that something
  // put there meanwhile that is not a regular file, or that the caller may
  // not write, is refused, not replaced. On failure the temporary file is removed and the target is
  // left as it was. Afterwards Valid() is false either way.
  errors::Error Commit();

  // Closes and removes the temporary file, leaving the target as it was.
  // Does nothing when this holds no file.
  void Discard();

 private:
  friend errors::Error BeginReplace(const std::string& target, unsigned mode,
                                    Replacement* replacement);

  std::string target_;
  std::string temp_;
  File file_;
};

// Starts the replacement of `target`. Refuses, touching nothing, a target
// that exists and is not a regular file: a directory, a symbolic link (not
// followed), a FIFO, a device or a socket ("replace TARGET: a FIFO, not a
// regular file"); so a FIFO with no reader never blocks the caller. Refuses
// too a regular file the caller's effective user and group may not write
// ("replace TARGET: Permission denied"), though the rename would need only
// the directory's permission. Then
// creates the temporary file (see Replacement::TempPath) with O_CREAT |
// O_EXCL | O_NOFOLLOW, write only and close-on-exec, with permission bits
// `mode` less the umask (0666 gives what a newly created file gets). Asks the
// installed file hook, if any, before creating the temporary file, as
// OpenFile does, with the temporary file's path. On success `*replacement`
// holds the new file (what it held before is discarded); on failure it is
// left as it was. REQUIRES: replacement != nullptr. Safe from any thread.
errors::Error BeginReplace(const std::string& target, unsigned mode, Replacement* replacement);

// What follows "replace TARGET: " in BeginReplace's error when the target's
// directory refuses the temporary file (no permission, a read-only file
// system, no space, ...): then the error is "replace TARGET: " +
// kCannotCreateTemp + DirectoryOf(TARGET) + ": REASON", and its Errno() is
// the failure's. A path that does not lead to a directory (no such
// directory on the way, a name too long) gives "replace TARGET: REASON".
inline constexpr char kCannotCreateTemp[] = "cannot create a temporary file in ";

// The directory the temporary file for `target` is made in, as errors name
// it: `target` up to its last slash, without trailing slashes ("/" for a
// file in the root), or "." when it has no slash. Safe from any thread.
std::string DirectoryOf(const std::string& target);

}  // namespace orchard::platform::fs
