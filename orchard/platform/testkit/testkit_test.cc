/*
 * Exercises the test helpers against the real system: files and links on disk, redirected
 * descriptors, and child processes including a shell. Several tests count the open descriptors
 * before and after, so a helper that leaks one fails. Each test runs inside a ProcessSaver,
 * registered when the constant below is initialised, and the last test depends on that, as it
 * changes the arguments and leaves them changed.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "orchard/platform/process/process.h"
#include "orchard/platform/testkit/capture.h"
#include "orchard/platform/testkit/child.h"
#include "orchard/platform/testkit/restore.h"
#include "orchard/platform/testkit/temp.h"

namespace orchard::platform::testkit {
namespace {

const bool kRestored = RestoreAfterEachTest<ProcessSaver>();

bool Exists(const std::string& path) {
  struct stat st {};
  // lstat looks at a link itself rather than its target, so a dangling link still counts as
  // existing.
  return ::lstat(path.c_str(), &st) == 0;
}

// Counts the descriptors open in this process, to catch leaks.
int OpenDescriptors() {
  int count = 0;
  // F_GETFD changes nothing on an open descriptor and fails on a closed one. Descriptors from 1024
  // up are not counted.
  for (int fd = 0; fd < 1024; ++fd) count += ::fcntl(fd, F_GETFD) >= 0 ? 1 : 0;
  return count;
}

TEST(TempDirTest, RemovesEverythingInsideWithoutFollowingLinks) {
  TempDir outside;
  WriteFile(outside / "kept", "kept");
  std::string path;
  {
    TempDir dir;
    path = dir.Path();
    ASSERT_TRUE(Exists(path));
    ASSERT_EQ(::mkdir((dir / "a").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir / "a/locked").c_str(), 0700), 0);
    WriteFile(dir / "a/locked/f", "x");
    ASSERT_EQ(::chmod((dir / "a/locked").c_str(), 0), 0);
    // The link leads to a directory that holds a file. A removal that followed it would delete
    // "kept" as well, which the read after this scope would show.
    ASSERT_EQ(::symlink(outside.Path().c_str(), (dir / "link").c_str()), 0);
    EXPECT_EQ(ReadFile(dir / "a/locked/f"), "x");
  }
  EXPECT_FALSE(Exists(path));
  EXPECT_EQ(ReadFile(outside / "kept"), "kept");
  EXPECT_EQ(ReadFile(outside / "missing"), "<none>");
  EXPECT_TRUE(RemoveAll(outside / "missing")) << "nothing there is success";
}

TEST(CaptureTest, CaptureFdCatchesOutputAndPutsTheDescriptorBack) {
  const int before = OpenDescriptors();
  EXPECT_EQ(CaptureFd(STDERR_FILENO, [] { (void)!::write(STDERR_FILENO, "to stderr\n", 10); }),
            "to stderr\n");
  // The exception must pass through CaptureFd to the caller, and the count below shows that this
  // way out closes its descriptors too.
  EXPECT_THROW(CaptureFd(STDOUT_FILENO, [] { throw std::runtime_error("thrown"); }),
               std::runtime_error);
  EXPECT_EQ(OpenDescriptors(), before);
  // Descriptor 2 writes where it did before: into a capture around it.
  EXPECT_EQ(CaptureFd(STDERR_FILENO,
                      [] {
                        (void)CaptureFd(STDOUT_FILENO, [] {});
                        (void)!::write(STDERR_FILENO, "after\n", 6);
                      }),
            "after\n");
}

TEST(CaptureTest, SinksAndRedirect) {
  for (CaptureSink::Kind kind : {CaptureSink::Kind::kFile, CaptureSink::Kind::kPipe}) {
    CaptureSink out(kind);
    CaptureSink err;
    {
      // The redirect ends with this scope, so descriptors 1 and 2 are back in place before the
      // sinks are read.
      StdRedirect redirect(out.Fd(), err.Fd());
      (void)!::write(STDOUT_FILENO, "out", 3);
      (void)!::write(STDERR_FILENO, "err", 3);
    }
    EXPECT_EQ(out.Contents(), "out");
    EXPECT_EQ(err.Contents(), "err");
  }
}

TEST(ChildTest, RunInChildCollectsStreamsAndStatus) {
  struct Case {
    void (*fn)();
    int status;
    const char* out;
    const char* err;
  };
  // A function that returns gives kChildReturned, one that exits gives its own code, and one
  // killed by a signal gives 128 plus the signal's number: 134 for SIGABRT where that is 6.
  const Case cases[] = {
      {[] { (void)!::write(STDOUT_FILENO, "o", 1); }, kChildReturned, "o", ""},
      {[] {
         (void)!::write(STDERR_FILENO, "e", 1);
         std::_Exit(3);
       },
       3, "", "e"},
      {[] { std::abort(); }, 128 + SIGABRT, "", ""},
  };
  const int before = OpenDescriptors();
  for (const Case& c : cases) {
    ChildResult r = RunInChild(c.fn);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST(ChildTest, RunProgramSeparateCombinedAndMissing) {
  const int before = OpenDescriptors();
  ChildResult r = RunProgram({"sh", "-c", "echo out; echo err >&2; exit 4"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, "out\n");
  EXPECT_EQ(r.err, "err\n");

  // With both streams combined, the lines must keep the order in which the shell wrote them, and
  // err stays empty. WHO reaches the child through the extra environment.
  r = RunProgram({"sh", "-c", "echo a; echo b >&2; echo c; echo \"$WHO\""}, {"WHO=me"},
                 /*combined=*/true);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "a\nb\nc\nme\n");
  EXPECT_EQ(r.err, "");

  // The shell's read fails at end of input, so the echo shows that the child finds nothing on its
  // standard input.
  r = RunProgram({"sh", "-c", "read x || echo no input"});
  EXPECT_EQ(r.out, "no input\n");

  r = RunProgram({"/no/such/program"});
  // An exit code is never negative, so -1 cannot be mistaken for the status of a program that ran.
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.err, "spawn failed: No such file or directory");
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST(RestoreTest, ProcessSaverPutsArgumentsAndExitHookBack) {
  const std::vector<std::string> args = process::Args();
  {
    ProcessSaver saver;
    process::SetArgsForTesting({"other"});
    process::SetExitHookForTesting([](int) { throw std::runtime_error("exit"); });
  }
  EXPECT_EQ(process::Args(), args);
  EXPECT_EQ(process::ExitHookForTesting(), nullptr);
}

// Run twice in one process (shuffled, repeated), the second run would see
// the first one's arguments were they not put back after each test.
TEST(RestoreTest, EachTestStartsFromTheSameArguments) {
  // Stops the test here if there are no arguments, as the next line indexes the first.
  ASSERT_FALSE(process::Args().empty());
  EXPECT_NE(process::Args()[0], "changed by a test");
  process::SetArgsForTesting({"changed by a test"});
}

}  // namespace
}  // namespace orchard::platform::testkit
