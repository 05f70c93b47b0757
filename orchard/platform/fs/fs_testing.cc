/*
 * Gives the file layer's tests a scratch directory, plain file access that bypasses the layer, and
 * a scripted run of operations. ExpectOrdinaryBehaviour walks a list of steps in order, comparing
 * each error text with the one expected and then checking the effect on disk through direct system
 * calls. The steps share one File and one directory, so each relies on what earlier ones left
 * behind.
 */
#include "orchard/platform/fs/fs_testing.h"

#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "orchard/platform/fs/fs.h"

namespace orchard::platform::fs::testing {
namespace {

// Best effort: a part that cannot be removed does not stop the walk.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  ::remove(path);
  // nftw ends the walk at the first nonzero return, so the result of remove is not passed on.
  return 0;
}

std::string ErrorText(const std::string& op, const std::string& path, int err) {
  return op + " " + path + ": " + std::strerror(err);
}

// lstat looks at the name itself, so a link counts as existing even when its target does not.
bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

ScratchDir::ScratchDir() {
  // A TMPDIR that is set but empty is treated as unset.
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/orchard_fs_test.XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer with its
  // own terminating null.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    // The ASSERT macros return from the function and cannot be used in a constructor, so the
    // failure is only recorded here.
    ADD_FAILURE() << "mkdtemp " << pattern << ": " << std::strerror(errno);
  }
  path_ = buffer.data();
}

// FTW_DEPTH visits a directory after its contents, so it is empty when its turn comes. FTW_PHYS
// does not follow links, so what they point to outside the directory stays. At most 16 descriptors
// are held open during the walk.
ScratchDir::~ScratchDir() { ::nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

void WriteFile(const std::string& path, const std::string& data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // A failed ASSERT leaves only this function; the calling test goes on with the failure recorded.
  ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
  ASSERT_EQ(::write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
  ::close(fd);
}

std::string ReadFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  // The marker lets a test tell a file that cannot be opened from an empty one, which gives "".
  if (fd < 0) return "<none>";
  std::string data;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return data;
}

void ExpectOrdinaryBehaviour(const std::string& dir) {
  const std::string f = dir + "/f";
  const std::string sub = dir + "/d";
  const std::string link = dir + "/l";
  File file;
  struct Step {
    std::string what;
    std::function<errors::Error()> run;
    std::string want_error;                  // "" for success
    std::function<bool()> effect = nullptr;  // what must hold afterwards
  };
  // The order matters. The exclusive create fails because the first step made `f`, and `file` is
  // invalid then because the second step closed it. Likewise `sub` cannot be removed while it
  // holds `e/g`; the next steps take away `g`, then `e`.
  const std::vector<Step> steps = {
      {"create for writing", [&] { return OpenFile(f, O_WRONLY | O_CREAT | O_TRUNC, 0600, &file); },
       "", [&] { return file.Valid() && Exists(f); }},
      {"write and close",
       [&] {
         EXPECT_EQ(::write(file.Fd(), "data", 4), 4);
         return file.Close();
       },
       "", [&] { return !file.Valid() && ReadFile(f) == "data"; }},
      {"exclusive create of an existing file",
       [&] { return OpenFile(f, O_WRONLY | O_CREAT | O_EXCL, 0600, &file); },
       ErrorText("open", f, EEXIST), [&] { return !file.Valid(); }},
      {"read a missing file", [&] { return OpenFile(dir + "/missing", O_RDONLY, 0, &file); },
       ErrorText("open", dir + "/missing", ENOENT)},
      {"open a directory for writing", [&] { return OpenFile(dir, O_WRONLY, 0, &file); },
       ErrorText("open", dir, EISDIR)},
      {"read and write", [&] { return OpenFile(f, O_RDWR, 0, &file); }, "",
       [&] { return file.Valid(); }},
      {"close", [&] { return file.Close(); }, ""},
      {"remove a file", [&] { return Remove(f); }, "", [&] { return !Exists(f); }},
      {"remove it again", [&] { return Remove(f); }, ErrorText("remove", f, ENOENT)},
      {"make a directory", [&] { return MkdirAll(sub + "/e", 0700); }, "",
       [&] { return Exists(sub + "/e"); }},
      {"create inside it",
       [&] { return OpenFile(sub + "/e/g", O_WRONLY | O_CREAT | O_TRUNC, 0600, &file); }, ""},
      {"remove a directory that is not empty", [&] { return Remove(sub); },
       ErrorText("remove", sub, ENOTEMPTY), [&] { return Exists(sub + "/e/g"); }},
      {"remove the file inside", [&] { return Remove(sub + "/e/g"); }, ""},
      {"remove an empty directory", [&] { return Remove(sub + "/e"); }, "",
       [&] { return !Exists(sub + "/e") && Exists(sub); }},
      {"remove a symbolic link, not its target",
       [&] {
         // An earlier step removed `f`, so the link's target is written anew.
         WriteFile(f, "target");
         EXPECT_EQ(::symlink(f.c_str(), link.c_str()), 0);
         return Remove(link);
       },
       "", [&] { return !Exists(link) && ReadFile(f) == "target"; }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    errors::Error err = step.run();
    EXPECT_EQ(err.Message(), step.want_error);
    // Checked apart from the text, so that an error with an empty message does not pass for
    // success.
    EXPECT_EQ(static_cast<bool>(err), !step.want_error.empty());
    if (step.effect) {
      EXPECT_TRUE(step.effect());
    }
  }
}

}  // namespace orchard::platform::fs::testing
