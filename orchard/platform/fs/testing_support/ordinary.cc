/*
 * Runs a fixed series of real file operations in a given directory and checks the error, and where
 * one is given the effect, of each. The operations sit in a table of closures that a single loop
 * runs from top to bottom. They share one File and a few paths, so a step often depends on what
 * earlier ones left on disk or open. Expected failures are spelled by the same helper that the
 * reader tests use.
 */
#include "orchard/platform/fs/testing_support/ordinary.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "orchard/platform/errors/errors.h"
#include "orchard/platform/fs/fs.h"
#include "orchard/testkit/temp.h"

namespace orchard::platform::fs::testing_support {

using testkit::Exists;
using testkit::ReadFile;
using testkit::WriteFile;

// For "open", "/t/missing" and ENOENT this gives "open /t/missing: No such file or directory".
std::string ErrorText(const std::string& op, const std::string& path, int err) {
  return op + " " + path + ": " + errors::SystemReason(err);
}

// Needs an existing directory the process can write, with nothing at "missing" or "l" in it. The
// last steps leave the file "f" and the empty directory "d" behind.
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
  // Order matters: the exclusive create fails only because the first step made the file, and the
  // second removal only because the one before it succeeded.
  const std::vector<Step> steps = {
      {"create for writing", [&] { return OpenFile(f, O_WRONLY | O_CREAT | O_TRUNC, 0600, &file); },
       "", [&] { return file.Valid() && Exists(f); }},
      {"write and close",
       [&] {
         // EXPECT, unlike ASSERT, does not return from the closure, so the file is still closed
         // after a failed write.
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
         // An earlier step removed this file, so it is written afresh; its content afterwards
         // shows that only the link went.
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
    EXPECT_EQ(static_cast<bool>(err), !step.want_error.empty());
    // Steps without an effect hold an empty function, and calling that would throw.
    if (step.effect) {
      EXPECT_TRUE(step.effect());
    }
  }
}

}  // namespace orchard::platform::fs::testing_support
