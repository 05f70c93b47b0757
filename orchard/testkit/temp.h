// Temporary directories and files for tests, removed without a shell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orchard::testkit {

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it
// (directories without permissions included; symbolic links removed, never
// followed) when the object is destroyed. Path() is empty when the
// directory could not be made, and the test fails then.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // Path() joined with `name`.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Removes `path` and, for a directory, everything below it, without
// following symbolic links. Returns true when nothing is left there.
bool RemoveAll(const std::string& path);

// The names of the entries in the directory `dir` but "." and "..",
// sorted; none when it cannot be read.
std::vector<std::string> DirNames(const std::string& dir);

// Whether anything (a file, a directory, a symbolic link, even a dangling
// one) is at `path`.
bool Exists(const std::string& path);

// Opens a new temporary file for reading and writing and unlinks it, so it
// goes away with its last descriptor. Returns the descriptor, or -1.
int OpenTempFile();

// A descriptor to read `data` from, for a child's standard input: a
// temporary file as OpenTempFile makes it, holding `data`, read from its
// start; -1 when it cannot be made. Close-on-exec; the caller closes it.
int OpenInputFile(std::string_view data);

// Everything in the file open as `fd`, read from its start whatever the
// descriptor's offset; "" when it cannot be read.
std::string ReadAll(int fd);

// Writes `data` to a new file at `path` (mode 0644), replacing one that is
// there; the test fails when it cannot.
void WriteFile(const std::string& path, const std::string& data);

// The contents of the file at `path`; "<none>" when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace orchard::testkit
