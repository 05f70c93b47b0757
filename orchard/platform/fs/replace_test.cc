// Replacing a file only once its content is whole: what it leaves behind on
// success, on failure and when the target is not a regular file.
#include "orchard/platform/fs/replace.h"

#include <grp.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "orchard/testkit/child.h"
#include "orchard/testkit/temp.h"

namespace orchard::platform::fs {
namespace {

using testkit::TempDir;

// Sets the process's umask for the life of the object.
class Umask {
 public:
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t old_;
};

TEST(ReplaceTest, CommitMakesTheTargetWithTheUmaskAppliedAndLeavesNoTemporary) {
  const Umask mask(027);
  TempDir dir;
  const std::string target = dir / "t.jsonl";
  Replacement r;
  ASSERT_FALSE(BeginReplace(target, 0666, &r));
  EXPECT_TRUE(r.Valid());
  EXPECT_TRUE(r.TempPath().starts_with(dir / ".t.jsonl.")) << r.TempPath();
  EXPECT_TRUE(r.TempPath().ends_with(".tmp")) << r.TempPath();
  EXPECT_EQ(r.TempPath().size(), (dir / ".t.jsonl.XXXXXX.tmp").size());
  EXPECT_EQ(::fcntl(r.Fd(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  EXPECT_FALSE(testkit::Exists(target));  // nothing at the target until the end
  ASSERT_FALSE(r.Write("one\n"));
  ASSERT_FALSE(r.Write("two\n"));
  ASSERT_FALSE(r.Commit());
  EXPECT_FALSE(r.Valid());
  EXPECT_EQ(testkit::ReadFile(target), "one\ntwo\n");
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640U);
  EXPECT_EQ(testkit::DirNames(dir.Path()), std::vector<std::string>{"t.jsonl"});
}

// Until the commit the earlier file is what it was; a discarded or dropped
// replacement leaves it so and removes only its temporary file.
TEST(ReplaceTest, EarlierFileSurvivesUntilCommitAndAfterDiscard) {
  TempDir dir;
  const std::string target = dir / "t.jsonl";
  testkit::WriteFile(target, "earlier\n");
  {
    Replacement r;
    ASSERT_FALSE(BeginReplace(target, 0666, &r));
    ASSERT_FALSE(r.Write("later\n"));
    EXPECT_EQ(testkit::ReadFile(target), "earlier\n");
    EXPECT_EQ(testkit::DirNames(dir.Path()).size(), 2U);
    r.Discard();
    EXPECT_FALSE(r.Valid());
    EXPECT_TRUE(r.Write("x").Message().ends_with(": file already closed"));
  }
  EXPECT_EQ(testkit::DirNames(dir.Path()), std::vector<std::string>{"t.jsonl"});
  {
    Replacement r;
    ASSERT_FALSE(BeginReplace(target, 0666, &r));
    ASSERT_FALSE(r.Write("dropped\n"));
    Replacement moved = std::move(r);  // the moved-from one removes nothing
    EXPECT_TRUE(testkit::Exists(moved.TempPath()));
  }
  EXPECT_EQ(testkit::DirNames(dir.Path()), std::vector<std::string>{"t.jsonl"});
  EXPECT_EQ(testkit::ReadFile(target), "earlier\n");
  Replacement r;
  ASSERT_FALSE(BeginReplace(target, 0666, &r));
  ASSERT_FALSE(r.Write("later\n"));
  ASSERT_FALSE(r.Commit());
  EXPECT_EQ(testkit::ReadFile(target), "later\n");
}

// A target that is not a regular file is refused before anything is made,
// and stays as it was. Opening none of them, the refusal never waits for a
// FIFO's reader.
TEST(ReplaceTest, TargetThatIsNotARegularFileIsRefused) {
  TempDir dir;
  const std::string regular = dir / "regular";
  testkit::WriteFile(regular, "x");
  ASSERT_EQ(::mkdir((dir / "dir").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(regular.c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  struct Case {
    std::string name;
    std::string kind;
  };
  std::vector<Case> cases = {{"dir", "a directory"},
                             {"link", "a symbolic link"},
                             {"dangling", "a symbolic link"},
                             {"fifo", "a FIFO"}};
  // A copy of /dev/null's node, which only a privileged process can make.
  if (::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    cases.push_back({"null", "a character device"});
  } else {
    std::cout << "no device node case: mknod is not permitted here\n";
  }
  const std::vector<std::string> before = testkit::DirNames(dir.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Replacement r;
    const errors::Error refusal = BeginReplace(dir / c.name, 0666, &r);
    EXPECT_EQ(refusal.Message(), "replace " + (dir / c.name) + ": " + c.kind + ", not a regular file");
    EXPECT_FALSE(r.Valid());
  }
  EXPECT_EQ(testkit::DirNames(dir.Path()), before);
  EXPECT_EQ(testkit::ReadFile(regular), "x");
  Replacement r;
  EXPECT_EQ(BeginReplace(dir / "none/t", 0666, &r).Message(),
            "replace " + (dir / "none/t") + ": No such file or directory");
}

// A regular file the process may not write is refused as opening it for
// writing would be, though its directory would let it be renamed over; it
// stays as it was. Root may write any file, so as root the case runs as the
// user nobody in a child process.
TEST(ReplaceTest, TargetThatMayNotBeWrittenIsRefused) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
  const std::string target = dir / "t";
  testkit::WriteFile(target, "golden");
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  const testkit::ChildResult r = testkit::RunInChild([&] {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      std::cout << "cannot become nobody";
      return;
    }
    Replacement replacement;
    std::cout << BeginReplace(target, 0666, &replacement).Message();
    std::cout << (replacement.Valid() ? " valid" : "");
  });
  EXPECT_EQ(r.out, "replace " + target + ": Permission denied");
  EXPECT_EQ(testkit::ReadFile(target), "golden");
  EXPECT_EQ(testkit::DirNames(dir.Path()), std::vector<std::string>{"t"});
}

// A directory that refuses the temporary file is named in the error, not
// the target, which the caller may well write. As root the case runs as the
// user nobody, who owns the target, in a child process.
TEST(ReplaceTest, DirectoryThatRefusesTheTemporaryIsNamed) {
  TempDir top;
  ASSERT_EQ(::chmod(top.Path().c_str(), 0755), 0);
  const std::string dir = top / "rdir";
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  const std::string target = dir + "/w.jsonl";
  testkit::WriteFile(target, "earlier");
  constexpr uid_t kNobody = 65534;
  const bool root = ::geteuid() == 0;
  ASSERT_EQ(root ? ::chown(target.c_str(), kNobody, kNobody) : ::chmod(dir.c_str(), 0555), 0);
  const testkit::ChildResult r = testkit::RunInChild([&] {
    if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      std::cout << "cannot become nobody";
      return;
    }
    Replacement replacement;
    const errors::Error failure = BeginReplace(target, 0666, &replacement);
    std::cout << failure.Message() << " " << failure.Errno();
  });
  ::chmod(dir.c_str(), 0755);
  EXPECT_EQ(r.out, "replace " + target + ": " + kCannotCreateTemp + dir + ": Permission denied " +
                       std::to_string(EACCES));
  EXPECT_EQ(testkit::ReadFile(target), "earlier");
  EXPECT_EQ(testkit::DirNames(dir), std::vector<std::string>{"w.jsonl"});
}

TEST(ReplaceTest, DirectoryOf) {
  const std::pair<std::string, std::string> cases[] = {
      {"t", "."}, {"d/t", "d"}, {"a/b/t", "a/b"}, {"/t", "/"}, {"d//t", "d"}, {"./t", "."},
  };
  for (const auto& [target, dir] : cases) {
    EXPECT_EQ(DirectoryOf(target), dir) << target;
  }
}

// Something that is not a regular file put at the target while the content
// was written is not replaced: the commit fails and removes the temporary.
TEST(ReplaceTest, CommitRefusesATargetThatBecameAFifo) {
  TempDir dir;
  const std::string target = dir / "t";
  Replacement r;
  ASSERT_FALSE(BeginReplace(target, 0666, &r));
  ASSERT_FALSE(r.Write("content"));
  ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
  EXPECT_EQ(r.Commit().Message(), "replace " + target + ": a FIFO, not a regular file");
  EXPECT_FALSE(r.Valid());
  EXPECT_EQ(testkit::DirNames(dir.Path()), std::vector<std::string>{"t"});
}

// A write past the file-size limit (as on a full disk) fails with the
// system's reason; the earlier file survives the discarded replacement.
TEST(ReplaceTest, WriteFailureLeavesTheEarlierFile) {
  TempDir dir;
  const std::string target = dir / "t";
  testkit::WriteFile(target, "earlier");
  struct sigaction old_action {};
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old_action), 0);
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit small = old_limit;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  Replacement r;
  errors::Error begun = BeginReplace(target, 0666, &r);
  const errors::Error failure = begun ? begun : r.Write(std::string(10000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::sigaction(SIGXFSZ, &old_action, nullptr);
  ASSERT_FALSE(begun);
  EXPECT_EQ(failure.Message(), "replace " + target + ": File too large");
  r.Discard();
  EXPECT_EQ(testkit::ReadFile(target), "earlier");
  EXPECT_EQ(testkit::DirNames(dir.Path()), std::vector<std::string>{"t"});
}

}  // namespace
}  // namespace orchard::platform::fs
