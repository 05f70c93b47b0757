// The file layer with a hook installed. The hook slot can be filled once per
// process, so every test here installs the same hook, whose behaviour the
// test then chooses.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "orchard/platform/fs/fs.h"
#include "orchard/platform/fs/testing_support/ordinary.h"
#include "orchard/platform/panic/panic.h"
#include "orchard/testkit/temp.h"

namespace orchard::platform::fs {
namespace {

using testkit::ReadFile;
using testkit::TempDir;
using testkit::WriteFile;

// One call the hook saw.
struct HookCall {
  int perm;
  std::string path;
  std::int64_t op;
  std::vector<std::string> args;
  // Compares all four fields, which lets ElementsAre match whole calls.
  bool operator==(const HookCall&) const = default;
};

std::mutex calls_mutex;
// Never deleted, so no destructor at exit can take the list away from a hook that is still in use.
// `kRefusal` is held the same way.
std::vector<HookCall>* const kCalls = new std::vector<HookCall>();
std::atomic<bool> refuse{false};
errors::Error* const kRefusal = new errors::Error(errors::New("denied by policy"));

errors::Error TestHook(int perm, const std::string& path, std::int64_t op,
                       const std::vector<std::string>& args) {
  {
    std::lock_guard<std::mutex> lock(calls_mutex);
    kCalls->push_back({perm, path, op, args});
  }
  return refuse ? *kRefusal : errors::Error();
}

// Installs TestHook (once per process) with the given answer and forgets the
// calls seen so far.
void UseHook(bool refuse_all) {
  static std::once_flag once;
  // A second SetFileHook panics, so later calls of UseHook change only the answer and the list.
  std::call_once(once, [] { SetFileHook(TestHook); });
  refuse = refuse_all;
  std::lock_guard<std::mutex> lock(calls_mutex);
  kCalls->clear();
}

// Returns a copy made under the lock, so a test can examine it while the hook may still add calls.
std::vector<HookCall> Calls() {
  std::lock_guard<std::mutex> lock(calls_mutex);
  return *kCalls;
}

TEST(FileHookTest, AllowingHookChangesNothing) {
  UseHook(false);
  TempDir dir;
  testing_support::ExpectOrdinaryBehaviour(dir.Path());
  // Shows that the hook was really asked; without this the test would also pass if no hook were
  // installed.
  EXPECT_FALSE(Calls().empty());
}

TEST(FileHookTest, PassesThePermissionAndOperationCodes) {
  UseHook(false);
  TempDir dir;
  WriteFile(dir / "f", "");
  // Dropping the leading slash makes the path relative to the root: /tmp/x becomes ./tmp/x//f.
  // That is why the working directory is changed to / below.
  const std::string relative = "./" + dir.Path().substr(1) + "//f";  // as given, not cleaned
  ASSERT_EQ(::chdir("/"), 0);
  struct Case {
    const char* what;
    int flags;
    int want_perm;
  };
  // The permission follows the access mode alone: 1 for reading, 2 for writing, and 3, both
  // together, for O_RDWR. Creating, truncating or appending does not change it.
  const Case cases[] = {
      {"read only", O_RDONLY, 1},
      {"write only", O_WRONLY, 2},
      {"write only, create and truncate", O_WRONLY | O_CREAT | O_TRUNC, 2},
      {"write only, append", O_WRONLY | O_APPEND, 2},
      {"read and write", O_RDWR, 3},
      {"read and write, create", O_RDWR | O_CREAT, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the list on each round, so that ElementsAre with one element proves exactly one call
    // per open.
    UseHook(false);
    File file;
    EXPECT_FALSE(OpenFile(relative, c.flags, 0600, &file));
    EXPECT_THAT(Calls(), ::testing::ElementsAre(HookCall{c.want_perm, relative, 2, {}}));
  }
  UseHook(false);
  EXPECT_FALSE(Remove(relative));
  EXPECT_THAT(Calls(), ::testing::ElementsAre(HookCall{4, relative, 4, {}}));
}

TEST(FileHookTest, MkdirAllAndLstatAreNotChecked) {
  // The hook would refuse everything, so the successes below show that it was not asked, as the
  // empty list confirms.
  UseHook(true);
  TempDir dir;
  EXPECT_FALSE(MkdirAll(dir / "a/b", 0700));
  FileInfo info;
  EXPECT_FALSE(Lstat(dir / "a/b", &info));
  EXPECT_TRUE(Calls().empty());
}

TEST(FileHookTest, RefusedOpenReturnsThePathErrorAndDoesNothing) {
  TempDir dir;
  WriteFile(dir / "existing", "contents");
  UseHook(false);
  File holder;
  ASSERT_FALSE(OpenFile(dir / "holder", O_WRONLY | O_CREAT, 0600, &holder));
  const int held_fd = holder.Fd();
  // The holder had to be opened while the hook still allowed it. Switching to refusal also forgets
  // that call, so the count at the end covers only the cases.
  UseHook(true);
  struct Case {
    std::string path;
    int flags;
  };
  const Case cases[] = {
      {dir / "new", O_WRONLY | O_CREAT | O_TRUNC},
      {dir / "new", O_RDWR | O_CREAT | O_EXCL},
      {dir / "existing", O_WRONLY | O_TRUNC},
      {dir / "existing", O_RDONLY},
      // The hook answers before any system call, so its refusal wins even
      // where the system would have failed.
      {dir / "missing/f", O_RDONLY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(OpenFile(c.path, c.flags, 0600, &holder).Message(),
              "open " + c.path + ": denied by policy");
    // A refused open must leave the File with the descriptor it already held.
    EXPECT_EQ(holder.Fd(), held_fd);
  }
  EXPECT_EQ(ReadFile(dir / "new"), "<none>");
  // One refused case asked for O_TRUNC, so the contents survive only if the hook is asked before
  // the file is opened.
  EXPECT_EQ(ReadFile(dir / "existing"), "contents");
  EXPECT_EQ(Calls().size(), std::size(cases));
}

TEST(FileHookTest, RefusedRemoveReturnsThePathErrorAndRemovesNothing) {
  TempDir dir;
  WriteFile(dir / "f", "contents");
  ASSERT_EQ(::mkdir((dir / "d").c_str(), 0700), 0);
  UseHook(true);
  // The missing path would give ENOENT from the system; the refusal is wanted there too, so the
  // hook must be asked first.
  for (const std::string& path : {dir / "f", dir / "d", dir / "missing"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Remove(path).Message(), "remove " + path + ": denied by policy");
  }
  EXPECT_EQ(ReadFile(dir / "f"), "contents");
  FileInfo info;
  EXPECT_FALSE(Lstat(dir / "d", &info));
}

TEST(FileHookTest, SecondInstallPanicsAndKeepsTheFirstHook) {
  UseHook(true);
  try {
    // UseHook has filled the slot by now, so this is a second install. Passing the same function
    // again does not make it acceptable.
    SetFileHook(TestHook);
    ADD_FAILURE() << "no panic";
  } catch (const panic::Panic& p) {
    EXPECT_EQ(p.Text(), "SetFileHook called more than once");
  }
  EXPECT_EQ(CurrentFileHook(), &TestHook);
  // The path is not expected to exist, so the policy text rather than ENOENT shows that the first
  // hook still answers.
  EXPECT_EQ(Remove("/nonexistent/orchard").Message(),
            "remove /nonexistent/orchard: denied by policy");
}

// GoogleTest catches exceptions inside death-test statements; leaving a
// noexcept function makes the panic uncaught, as in a program.
errors::Error AllowAll(int, const std::string&, std::int64_t, const std::vector<std::string>&) {
  return {};
}
void InstallTwice() noexcept {
  // Makes sure that the slot is full whichever tests ran before, so the next call is the one that
  // panics.
  UseHook(false);
  SetFileHook(AllowAll);
}

TEST(FileHookDeathTest, SecondInstallStopsTheProcess) {
  // The statement runs in a child process. The pattern is anchored at both ends, so the panic line
  // must be all that the child writes to stderr.
  EXPECT_EXIT(InstallTwice(), ::testing::ExitedWithCode(2),
              "^panic: SetFileHook called more than once\n$");
}

void InstallNullThenAHook() noexcept {
  // Installing null uses up the one install although CurrentFileHook still gives null, so the next
  // call panics.
  SetFileHook(nullptr);
  SetFileHook(AllowAll);
}

TEST(FileHookDeathTest, NullHookFillsTheSlot) {
  // A fresh process, whatever hook this one has installed already.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threadsafe style runs the test binary anew for the child, so hooks from earlier tests are
  // not there. Exit code 3 would mean that the slot already held a hook, and cannot be mistaken
  // for the panic's 2.
  EXPECT_EXIT(
      {
        if (CurrentFileHook() != nullptr) std::_Exit(3);
        InstallNullThenAHook();
      },
      ::testing::ExitedWithCode(2), "^panic: SetFileHook called more than once\n$");
}

}  // namespace
}  // namespace orchard::platform::fs
