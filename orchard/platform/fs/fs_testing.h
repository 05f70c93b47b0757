// Helpers for the file layer's tests: a scratch directory and a fixed run of
// operations whose outcomes do not depend on whether a hook allows them.
#pragma once

#include <string>

namespace orchard::platform::fs::testing {

// A fresh directory under $TMPDIR (or /tmp), removed with its contents when
// the object is destroyed.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  // `path()` joined with `name`.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Writes `data` to a new file at `path` (mode 0644) without the file layer.
void WriteFile(const std::string& path, const std::string& data);

// The contents of the file at `path`, read without the file layer; "<none>"
// when it cannot be read.
std::string ReadFile(const std::string& path);

// Runs a fixed sequence of opens and removals in `dir` (which must be empty)
// and checks every result and its effect on the file system with GoogleTest
// expectations. Passes both with no hook installed and with a hook that
// allows everything.
void ExpectOrdinaryBehaviour(const std::string& dir);

}  // namespace orchard::platform::fs::testing
