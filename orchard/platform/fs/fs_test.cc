// The file layer with no hook installed (this binary never installs one).
#include "orchard/platform/fs/fs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>

#include "orchard/platform/fs/testing_support/ordinary.h"
#include "orchard/testkit/temp.h"

namespace orchard::platform::fs {
namespace {

using testkit::TempDir;
using testkit::WriteFile;

using testing_support::ErrorText;

// Sets the process's umask for the life of the object.
class Umask {
 public:
  // umask(2) sets the new mask and returns the one before it, which the destructor puts back. The
  // mask belongs to the whole process, so one left behind would change the modes of files that
  // later tests create.
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(FsTest, OrdinaryBehaviourWithoutHook) {
  TempDir dir;
  testing_support::ExpectOrdinaryBehaviour(dir.Path());
}

TEST(FileTest, DescriptorIsCloseOnExecAndCreatedUnderUmask) {
  TempDir dir;
  Umask mask(022);
  File file;
  // An Error is true when it holds a failure, so ASSERT_FALSE means that the call succeeded.
  ASSERT_FALSE(OpenFile(dir / "f", O_WRONLY | O_CREAT | O_TRUNC, 0666, &file));
  // O_CLOEXEC is not among the flags passed above, so the flag seen here must come from OpenFile
  // itself.
  EXPECT_TRUE(::fcntl(file.Fd(), F_GETFD) & FD_CLOEXEC);
  FileInfo info;
  ASSERT_FALSE(Lstat(dir / "f", &info));
  // The mask takes its bits out of the mode asked for: 0666 & ~022 = 0644.
  EXPECT_EQ(info.perm, 0644u);
}

TEST(FileTest, TruncatesAnExistingFile) {
  TempDir dir;
  WriteFile(dir / "f", "old contents");
  File file;
  ASSERT_FALSE(OpenFile(dir / "f", O_WRONLY | O_CREAT | O_TRUNC, 0600, &file));
  // The file is read while `file` still has it open, so it is the open that empties it, not a
  // later write or close.
  EXPECT_EQ(testkit::ReadFile(dir / "f"), "");
}

TEST(FileTest, OwnershipMovesAndEndsWithTheObject) {
  TempDir dir;
  File first;
  EXPECT_FALSE(first.Valid());
  EXPECT_EQ(first.Fd(), -1);
  ASSERT_FALSE(OpenFile(dir / "f", O_WRONLY | O_CREAT, 0600, &first));
  // The bare number is kept so that the descriptor can still be probed once no File holds it.
  int fd = first.Fd();
  {
    File second(std::move(first));
    EXPECT_FALSE(first.Valid());  // NOLINT(bugprone-use-after-move): moved-from state is defined
    EXPECT_EQ(second.Fd(), fd);
    // F_GETFD changes nothing and fails on a number that is not open, which makes it a probe for
    // whether the descriptor lives.
    EXPECT_NE(::fcntl(fd, F_GETFD), -1);
  }
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "destruction must close the descriptor";
  // EBADF shows that fcntl failed because the number is closed, not for some other reason.
  EXPECT_EQ(errno, EBADF);
}

TEST(FileTest, OpeningIntoAnOpenFileClosesTheOldDescriptor) {
  TempDir dir;
  File file;
  ASSERT_FALSE(OpenFile(dir / "a", O_WRONLY | O_CREAT, 0600, &file));
  int old_fd = file.Fd();
  ASSERT_FALSE(OpenFile(dir / "b", O_WRONLY | O_CREAT, 0600, &file));
  // The new descriptor may reuse the old number; otherwise the old one is gone.
  if (file.Fd() != old_fd) {
    // POSIX gives a new descriptor the lowest free number. A different number therefore means that
    // `a` was still open while `b` was being opened, and it must have been closed afterwards.
    EXPECT_EQ(::fcntl(old_fd, F_GETFD), -1);
  }
}

TEST(FileTest, FailedOpenLeavesTheFileAsItWas) {
  TempDir dir;
  File file;
  ASSERT_FALSE(OpenFile(dir / "a", O_WRONLY | O_CREAT, 0600, &file));
  int fd = file.Fd();
  // Without O_CREAT a missing path cannot be opened, so this call fails while `file` still holds
  // `a`. The same descriptor must then be there, and open.
  EXPECT_TRUE(OpenFile(dir / "missing", O_RDONLY, 0, &file));
  EXPECT_EQ(file.Fd(), fd);
  EXPECT_NE(::fcntl(fd, F_GETFD), -1);
}

TEST(FileTest, SecondCloseReportsAClosedFile) {
  TempDir dir;
  File file;
  ASSERT_FALSE(OpenFile(dir / "f", O_WRONLY | O_CREAT, 0600, &file));
  EXPECT_FALSE(file.Close());
  EXPECT_FALSE(file.Valid());
  // The text still names the path, so a File has to remember it after its descriptor is gone.
  EXPECT_EQ(file.Close().Message(), "close " + (dir / "f") + ": file already closed");
}

TEST(MkdirAllTest, MakesMissingParentsWithTheModeUnderUmask) {
  TempDir dir;
  Umask mask(027);
  ASSERT_FALSE(MkdirAll(dir / "a/b/c", 0777));
  for (const char* part : {"a", "a/b", "a/b/c"}) {
    SCOPED_TRACE(part);
    FileInfo info;
    ASSERT_FALSE(Lstat(dir / part, &info));
    EXPECT_TRUE(info.is_dir);
    // Parents get the same mode as the last directory, each cut by the mask: 0777 & ~027 = 0750.
    EXPECT_EQ(info.perm, 0750u);
  }
}

TEST(MkdirAllTest, ExistingDirectoryIsSuccessAndKeepsItsMode) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "d").c_str(), 0755), 0);
  // mkdir(2) cuts its mode by the umask, so chmod sets it exactly. Under a mask of 077 the
  // directory would start as 0700, the very mode MkdirAll is given below, and a wrongful change
  // would go unseen.
  ASSERT_EQ(::chmod((dir / "d").c_str(), 0755), 0);
  EXPECT_FALSE(MkdirAll(dir / "d", 0700));
  EXPECT_FALSE(MkdirAll(dir.Path(), 0700));
  FileInfo info;
  ASSERT_FALSE(Lstat(dir / "d", &info));
  EXPECT_EQ(info.perm, 0755u);
}

TEST(MkdirAllTest, AcceptsSeparatorsAtTheEndAndRepeated) {
  TempDir dir;
  EXPECT_FALSE(MkdirAll(dir / "x//y/", 0700));
  FileInfo info;
  ASSERT_FALSE(Lstat(dir / "x/y", &info));
  EXPECT_TRUE(info.is_dir);
}

TEST(MkdirAllTest, SymbolicLinkToADirectoryCountsAsOne) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "real").c_str(), 0700), 0);
  ASSERT_EQ(::symlink((dir / "real").c_str(), (dir / "link").c_str()), 0);
  EXPECT_FALSE(MkdirAll(dir / "link", 0700));
  // Here the link is a parent on the way, not the last part. The new directory is then looked up
  // through `real`, which shows that it was made behind the link.
  EXPECT_FALSE(MkdirAll(dir / "link/inner", 0700));
  FileInfo info;
  ASSERT_FALSE(Lstat(dir / "real/inner", &info));
  EXPECT_TRUE(info.is_dir);
}

TEST(MkdirAllTest, FailsWhenANonDirectoryStandsInTheWay) {
  TempDir dir;
  WriteFile(dir / "file", "");
  ASSERT_EQ(::symlink((dir / "file").c_str(), (dir / "link_to_file").c_str()), 0);
  // The link's target does not exist. mkdir(2) finds the name taken all the same, so this case
  // wants EEXIST, where the link to a file wants ENOTDIR.
  ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);
  struct Case {
    std::string path;
    std::string want;
  };
  // The error names the part that blocks, not the path asked for: `file/sub/leaf` is reported as
  // `file`. An empty path is an error too, with nothing between the operation and the colon.
  const Case cases[] = {
      {dir / "file", ErrorText("mkdir", dir / "file", ENOTDIR)},
      {dir / "file/sub/leaf", ErrorText("mkdir", dir / "file", ENOTDIR)},
      {dir / "link_to_file", ErrorText("mkdir", dir / "link_to_file", ENOTDIR)},
      {dir / "dangling", ErrorText("mkdir", dir / "dangling", EEXIST)},
      {"", ErrorText("mkdir", "", ENOENT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(MkdirAll(c.path, 0700).Message(), c.want);
  }
  FileInfo info;
  // Lstat must fail here, since nothing can have been made below a regular file.
  EXPECT_TRUE(Lstat(dir / "file/sub", &info));
}

TEST(LstatTest, ReportsKindOwnerAndPermission) {
  TempDir dir;
  WriteFile(dir / "file", "x");
  // chmod is not subject to the umask, so the permissions compared below are exact whatever mask
  // the test runs under.
  ASSERT_EQ(::chmod((dir / "file").c_str(), 0640), 0);
  ASSERT_EQ(::mkdir((dir / "dir").c_str(), 0700), 0);
  ASSERT_EQ(::chmod((dir / "dir").c_str(), 0711), 0);
  ASSERT_EQ(::symlink((dir / "dir").c_str(), (dir / "link").c_str()), 0);
  struct Case {
    const char* name;
    bool is_dir;
    bool is_symlink;
  };
  for (const Case& c :
       {Case{"file", false, false}, Case{"dir", true, false}, Case{"link", false, true}}) {
    SCOPED_TRACE(c.name);
    FileInfo info;
    ASSERT_FALSE(Lstat(dir / c.name, &info));
    EXPECT_EQ(info.uid, static_cast<unsigned>(::getuid()));
    EXPECT_EQ(info.is_dir, c.is_dir);
    EXPECT_EQ(info.is_symlink, c.is_symlink);
    EXPECT_EQ(info.is_regular, !c.is_dir && !c.is_symlink);
    // The permission bits of a symbolic link differ between platforms, so they are left unchecked.
    if (!c.is_symlink) {
      EXPECT_EQ(info.perm, std::string(c.name) == "file" ? 0640u : 0711u);
    }
  }
}

// Sets the modification time of `path` without following a link.
bool SetMtime(const std::string& path, std::time_t sec, long nsec) {
  // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
  // modification time.
  struct timespec times[2] = {{0, UTIME_OMIT}, {sec, nsec}};
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

TEST(LstatTest, ModificationTimeInNanoseconds) {
  TempDir dir;
  WriteFile(dir / "f", "");
  ASSERT_TRUE(SetMtime(dir / "f", 1'700'000'000, 123'456'789));
  FileInfo info;
  ASSERT_FALSE(Lstat(dir / "f", &info));
  // Seconds and nanoseconds join in one number: 1'700'000'000 * 1'000'000'000 + 123'456'789.
  EXPECT_EQ(info.mtime_unix_ns, 1'700'000'000'123'456'789);
}

TEST(LstatTest, TimesBeyondNanosecondRangeSaturate) {
  TempDir dir;
  WriteFile(dir / "f", "");
  // Year 2400: representable by the file system on many platforms, but not
  // in int64 nanoseconds (which end in 2262).
  const std::time_t far_future = 13'569'465'600;
  FileInfo info;
  if (!SetMtime(dir / "f", far_future, 0) || !!Lstat(dir / "f", &info)) {
    GTEST_SKIP() << "the file system does not keep such a time";
  }
  struct stat st;
  // The time is read back without the file layer, to learn what the file system really stored. A
  // clamped time could fit the range and would then say nothing about saturation.
  ASSERT_EQ(::lstat((dir / "f").c_str(), &st), 0);
  if (st.st_mtime != far_future) GTEST_SKIP() << "the file system clamps the time";
  // The time is about 1.36e19 ns and the int64 maximum about 9.22e18, so the product would
  // overflow; the maximum is wanted instead.
  EXPECT_EQ(info.mtime_unix_ns, std::numeric_limits<std::int64_t>::max());
}

// Fstat describes what was opened, even after the path changed hands.
TEST(FstatTest, ReportsTheOpenedFile) {
  TempDir dir;
  WriteFile(dir / "file", "x");
  ASSERT_EQ(::chmod((dir / "file").c_str(), 0640), 0);
  File file;
  ASSERT_FALSE(OpenFile(dir / "file", O_RDONLY, 0, &file));
  ASSERT_EQ(::rename((dir / "file").c_str(), (dir / "moved").c_str()), 0);
  // The old path is now a link to the renamed file. Looking at the path itself would report a
  // link, while the open descriptor still leads to the regular file.
  ASSERT_EQ(::symlink("moved", (dir / "file").c_str()), 0);
  FileInfo info;
  ASSERT_FALSE(Fstat(file, &info));
  EXPECT_TRUE(info.is_regular);
  EXPECT_FALSE(info.is_symlink);
  EXPECT_FALSE(info.is_dir);
  EXPECT_EQ(info.perm, 0640u);
  EXPECT_EQ(info.uid, static_cast<unsigned>(::getuid()));

  File opened_dir;
  ASSERT_FALSE(OpenFile(dir.Path(), O_RDONLY | O_DIRECTORY, 0, &opened_dir));
  ASSERT_FALSE(Fstat(opened_dir, &info));
  EXPECT_TRUE(info.is_dir);
  EXPECT_FALSE(info.is_regular);

  ASSERT_FALSE(file.Close());
  // A marker value that the failing call must leave in place. The error still gives the path the
  // file was opened by.
  info.uid = 4242;
  EXPECT_EQ(Fstat(file, &info).Message(), "fstat " + (dir / "file") + ": file already closed");
  EXPECT_EQ(info.uid, 4242u);
}

TEST(LstatTest, MissingPathLeavesInfoAsItWas) {
  TempDir dir;
  FileInfo info;
  info.uid = 4242;
  EXPECT_EQ(Lstat(dir / "missing", &info).Message(), ErrorText("lstat", dir / "missing", ENOENT));
  // A missing parent gives the same ENOENT as a missing last part, and the error names the whole
  // path asked for.
  EXPECT_EQ(Lstat(dir / "missing/below", &info).Message(),
            ErrorText("lstat", dir / "missing/below", ENOENT));
  EXPECT_EQ(info.uid, 4242u);
}

}  // namespace
}  // namespace orchard::platform::fs
