/*
 * Tests the testkit helpers against the real system: files, sockets, descriptors, child processes
 * and the environment. Several cases follow one pattern: note a piece of process state, change it
 * inside an inner scope or a call, and compare once that has ended, since the helpers undo their
 * work in destructors or before they return. The arguments and the exit hook are also put back
 * between tests, which lets the last test leave the arguments changed.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "orchard/platform/clock/clock.h"
#include "orchard/platform/process/internal/state.h"
#include "orchard/platform/process/process.h"
#include "orchard/testkit/capture.h"
#include "orchard/testkit/child.h"
#include "orchard/testkit/process.h"
#include "orchard/testkit/restore.h"
#include "orchard/testkit/socket.h"
#include "orchard/testkit/temp.h"
#include "orchard/testkit/zone.h"

namespace orchard::testkit {
namespace {

// The call runs as this constant is initialised, not from a test body;
// EachTestStartsFromTheSameArguments depends on it.
const bool kRestored = RestoreAfterEachTest<ArgsRestore, ExitHookRestore>();

// Counts the descriptors open in this process, to catch leaks.
int OpenDescriptors() {
  int count = 0;
  // F_GETFD fails on a number that is not open. Only numbers below 1024 are tried, and callers
  // compare two counts, so descriptors inherited from the parent cancel out.
  for (int fd = 0; fd < 1024; ++fd) count += ::fcntl(fd, F_GETFD) >= 0 ? 1 : 0;
  return count;
}

TEST(TempDirTest, RemovesEverythingInsideWithoutFollowingLinks) {
  TempDir outside;
  WriteFile(outside / "kept", "kept");
  std::string path;
  {
    // The inner scope ends this directory's life before the checks, while `outside` lives on to
    // show whether the link was followed.
    TempDir dir;
    path = dir.Path();
    ASSERT_TRUE(Exists(path));
    ASSERT_EQ(::mkdir((dir / "a").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir / "a/locked").c_str(), 0700), 0);
    WriteFile(dir / "a/locked/f", "x");
    ASSERT_EQ(::chmod((dir / "a/locked").c_str(), 0), 0);
    ASSERT_EQ(::symlink(outside.Path().c_str(), (dir / "link").c_str()), 0);
    // Mode 0 denies an ordinary user the way into `locked`, so this read gives "x" only where
    // permission checks are bypassed, as for root.
    EXPECT_EQ(ReadFile(dir / "a/locked/f"), "x");
  }
  EXPECT_FALSE(Exists(path));
  EXPECT_EQ(ReadFile(outside / "kept"), "kept");
  EXPECT_EQ(ReadFile(outside / "missing"), "<none>");
  EXPECT_TRUE(RemoveAll(outside / "missing")) << "nothing there is success";
}

TEST(TempDirTest, ExistsSeesEveryKindOfEntryWithoutFollowingLinks) {
  TempDir dir;
  WriteFile(dir / "file", "");
  ASSERT_EQ(::mkdir((dir / "dir").c_str(), 0700), 0);
  ASSERT_EQ(::symlink((dir / "missing").c_str(), (dir / "dangling").c_str()), 0);
  for (const char* name : {"file", "dir", "dangling"}) EXPECT_TRUE(Exists(dir / name)) << name;
  EXPECT_FALSE(Exists(dir / "missing"));
  // A path below a regular file fails with ENOTDIR, not ENOENT, and must count as absent too.
  EXPECT_FALSE(Exists(dir / "file/below"));
}

TEST(TempDirTest, DirNamesListsEntriesSortedWithoutDots) {
  TempDir dir;
  EXPECT_EQ(DirNames(dir.Path()), std::vector<std::string>{});
  // Made in the order b, c, a, so that creation order alone cannot give the expected list.
  WriteFile(dir / "b", "");
  ASSERT_EQ(::mkdir((dir / "c").c_str(), 0700), 0);
  ASSERT_EQ(::symlink((dir / "missing").c_str(), (dir / "a").c_str()), 0);
  EXPECT_EQ(DirNames(dir.Path()), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(DirNames(dir / "missing"), std::vector<std::string>{}) << "nothing to read is none";
}

// What each kind of socket hands over, and nothing before anything came.
TEST(ListenerTest, ReceivesWhatEachKindSent) {
  TempDir dir;
  for (int type : {SOCK_DGRAM, SOCK_STREAM, SOCK_SEQPACKET}) {
    SCOPED_TRACE(type);
    // Listener leaves its path behind, so each type gets a name of its own.
    const std::string path = dir / ("s" + std::to_string(type));
    Listener listener(type, path);
    ASSERT_TRUE(listener.Ok());
    EXPECT_GE(listener.Fd(), 0);
    EXPECT_EQ(listener.Received(), std::nullopt);

    const int fd = ::socket(AF_UNIX, type, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The copy stops one byte short of the array, and `addr` starts zeroed, so the path stays
    // terminated.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::write(fd, "one", 3), 3);
    // Two separate writes show whether the socket kind keeps message boundaries. What was sent
    // stays readable after the close, which also gives the stream the end that Received() needs.
    ASSERT_EQ(::write(fd, "two", 3), 3);
    ::close(fd);
    // A datagram and a packet come one at a time; a stream comes whole.
    EXPECT_EQ(listener.Received(), type == SOCK_STREAM ? "onetwo" : "one");
  }
}

TEST(ListenerTest, PathTooLongForASocketIsRefused) {
  // The path has 205 characters, while sun_path holds 108 bytes on Linux.
  Listener listener(SOCK_DGRAM, "/tmp/" + std::string(200, 'x'));
  EXPECT_FALSE(listener.Ok());
  EXPECT_EQ(listener.Fd(), -1);
}

TEST(CaptureTest, CaptureFdCatchesOutputAndPutsTheDescriptorBack) {
  const int before = OpenDescriptors();
  EXPECT_EQ(CaptureFd(STDERR_FILENO, [] { (void)!::write(STDERR_FILENO, "to stderr\n", 10); }),
            "to stderr\n");
  EXPECT_THROW(CaptureFd(STDOUT_FILENO, [] { throw std::runtime_error("thrown"); }),
               std::runtime_error);
  // The count covers the call that threw as well: its saved descriptor must be closed on that path
  // too.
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
      // The redirection ends with this scope, before the sinks are read, so that gtest's own
      // output does not land in them.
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
  // The three ways a child can end: its function returns, it exits with a status of its own, or a
  // signal kills it, reported as 128 plus the signal number (134 for SIGABRT, 6, on Linux).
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

  // With one stream for both outputs, the b written to stderr must appear between a and c. The
  // last line shows that WHO reached the child's environment.
  r = RunProgram({"sh", "-c", "echo a; echo b >&2; echo c; echo \"$WHO\""}, {"WHO=me"},
                 /*combined=*/true);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "a\nb\nc\nme\n");
  EXPECT_EQ(r.err, "");

  // `read` fails at the end of input, so the echo proves that the child had nothing to read and
  // did not wait for the terminal.
  r = RunProgram({"sh", "-c", "read x || echo no input"});
  EXPECT_EQ(r.out, "no input\n");

  // A program that never started has no exit status; -1 sets it apart from the statuses above, and
  // the reason arrives in `err`.
  r = RunProgram({"/no/such/program"});
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.err, "spawn failed: No such file or directory");
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST(RestoreTest, ArgsAndExitHookRestorePutBothBack) {
  const std::vector<std::string> args = platform::process::Args();
  {
    ArgsRestore args_restore;
    ExitHookRestore exit_hook_restore;
    SetArgs({"other"});
    platform::process::internal::ExitHookSlot().store(
        [](int) { throw std::runtime_error("exit"); });
    EXPECT_EQ(platform::process::Args(), std::vector<std::string>{"other"});
  }
  EXPECT_EQ(platform::process::Args(), args);
  // Compared with null, not with a saved value, so the test counts on no exit hook being set when
  // it starts.
  EXPECT_EQ(platform::process::internal::ExitHookSlot().load(), nullptr);
}

// State reached through a reference, through an atomic and through a pair
// of functions.
std::vector<int>& Numbers() {
  // Allocated and never deleted, so no destructor runs for it at exit.
  static auto* const kNumbers = new std::vector<int>{1, 2};
  return *kNumbers;
}
std::atomic<int>& Counter() {
  static std::atomic<int> counter{5};
  return counter;
}
std::string* const kText = new std::string("saved");
int set_text_calls = 0;
std::string Text() { return *kText; }
void SetText(std::string text) {
  *kText = std::move(text);
  ++set_text_calls;
}

TEST(RestoreTest, EachFormPutsTheStateBackAsItWasMade) {
  // Reset here because the counter outlives the test, and a repeated run must also count from
  // zero.
  set_text_calls = 0;
  {
    Restore<&Numbers> numbers;
    Restore<&Counter> counter;
    Restore<&Text, &SetText> text;
    Numbers().push_back(3);
    Counter() = 6;
    *kText = "changed";
  }
  EXPECT_EQ(Numbers(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Counter().load(), 5);
  EXPECT_EQ(*kText, "saved");
  // The test changed `*kText` directly, so the single call counted is the one Restore made.
  EXPECT_EQ(set_text_calls, 1) << "put back through Set";
}

// TZ comes back as it was, set or not, and the clock reads the zone again.
TEST(RestoreTest, TimeZoneRestorePutsTzBack) {
  const std::optional<std::string> before = TimeZone();
  // Starting once with TZ set and once with it unset covers both branches of SetTimeZone on the
  // way back.
  for (const std::optional<std::string>& start : {std::optional<std::string>("UTC"),
                                                  std::optional<std::string>()}) {
    SetTimeZone(start);
    {
      TimeZoneRestore restore;
      SetTimeZone("Asia/Kolkata");
      EXPECT_EQ(TimeZone(), "Asia/Kolkata");
      // India is 5 h 30 min ahead of UTC, 19800 seconds, which shows that the clock took up the
      // new zone and not just the variable.
      EXPECT_EQ(platform::clock::LocalOffset(0), 5 * 3600 + 30 * 60);
    }
    EXPECT_EQ(TimeZone(), start);
    // With TZ unset the offset is that of the machine's own zone, so only the UTC start has a
    // known value.
    if (start) {
      EXPECT_EQ(platform::clock::LocalOffset(0), 0);
    }
  }
  SetTimeZone(before);
}

// Run twice in one process (shuffled, repeated), the second run would see
// the first one's arguments were they not put back after each test.
TEST(RestoreTest, EachTestStartsFromTheSameArguments) {
  ASSERT_FALSE(platform::process::Args().empty());
  EXPECT_NE(platform::process::Args()[0], "changed by a test");
  // Left changed on purpose: the next run of this test checks that it was undone.
  SetArgs({"changed by a test"});
}

}  // namespace
}  // namespace orchard::testkit
