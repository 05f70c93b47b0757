// The marker directory and file that limit the system log to once a day.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "orchard/base/toollog/internal/logger.h"
#include "orchard/base/toollog/testing_support/fixture.h"
#include "orchard/testkit/temp.h"

namespace orchard::base::toollog {
namespace {

using internal::JoinPath;
using internal::MarkerFileName;
using internal::ShouldLog;
using internal::WriteMarker;
using testing_support::ToollogTest;

using namespace std::chrono_literals;

// Only slashes and dots change; colons, blanks and hyphens stay. For "../.." the first pass gives
// ".._.." and the second turns the four dots into underscores, which makes five.
TEST(MarkerNameTest, SlashesThenDotsBecomeUnderscores) {
  struct Case {
    const char* label;
    const char* name;
  };
  const Case cases[] = {
      {"//tools/demo:demo.main", "__tools_demo:demo_main"},
      {"unknown", "unknown"},
      {"../..", "_____"},
      {"a b/c-d.e", "a b_c-d_e"},
  };
  for (const Case& c : cases) EXPECT_EQ(MarkerFileName(c.label), c.name) << c.label;
}

// Cleaning works on the text alone, so none of these paths has to exist. For "a/../.." with "x",
// the first ".." removes "a"; the second finds nothing to remove and is kept because the path is
// relative, giving "../x". In "/.." it is dropped, since nothing lies above the root.
TEST(JoinPathTest, JoinsAndCleans) {
  struct Case {
    const char* dir;
    const char* name;
    const char* joined;
  };
  const Case cases[] = {
      {"/tmp", "initgrove_syslog_dir.0", "/tmp/initgrove_syslog_dir.0"},
      {"/tmp/", "x", "/tmp/x"},
      {"/tmp//a///", "x", "/tmp/a/x"},
      {"/tmp/./a", "./x", "/tmp/a/x"},
      {"/tmp/a/..", "x", "/tmp/x"},
      {"/..", "x", "/x"},
      {"a/../..", "x", "../x"},
      {"rel", "x", "rel/x"},
      {"", "x", "x"},
      {"/tmp/d", "", "/tmp/d"},
      {"", "", ""},
      {".", ".", "."},
      {"/", "", "/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinPath(c.dir, c.name), c.joined) << '"' << c.dir << "\" + \"" << c.name << '"';
  }
}

// ShouldLog makes missing parents along with the marker directory. A umask of 022 clears no bit of
// 0700, so the exact mode check in MarkerDirUsable still passes.
TEST_F(ToollogTest, FirstLaunchMakesThePrivateDirectoryAndSaysYes) {
  ::umask(022);
  std::optional<std::string> marker =
      ShouldLog("//tools/demo:demo.main", Path("base/deeper"), settings_);
  std::string dir = Path("base/deeper/initgrove_syslog_dir." + std::to_string(::getuid()));
  ASSERT_TRUE(marker.has_value());
  EXPECT_EQ(*marker, dir + "/__tools_demo:demo_main");
  struct stat st;
  ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Asking does not write the marker.
  EXPECT_NE(::access(marker->c_str(), F_OK), 0);
}

// The marker's age against the fixture's clock decides; exactly one day
// counts as old.
TEST_F(ToollogTest, MarkerAgeDecides) {
  struct Case {
    const char* name;
    std::chrono::system_clock::duration age;
    bool yes;
  };
  // ShouldLog says no when the modification time is greater than now minus 24 hours. At an age of
  // exactly 24h the two are equal, so the answer is yes; one nanosecond less makes the time
  // greater and the answer no. An age of -1h puts the marker ahead of the clock, which also counts
  // as recent.
  const Case cases[] = {
      {"one hour", 1h, false},
      {"a second short of a day", 24h - 1s, false},
      {"a nanosecond short of a day", 24h - 1ns, false},
      {"exactly a day", 24h, true},
      {"two days", 48h, true},
      {"in the future", -1h, false},
  };
  const std::string label = "//tools/demo:demo.main";
  // This call creates the marker directory, which WriteMarker needs because it opens the file
  // without making any parent.
  ASSERT_TRUE(ShouldLog(label, Path("base"), settings_).has_value());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteMarker(Marker(label), settings_.uid());
    // The age is set after WriteMarker, which stamps the file with the present time and would
    // overwrite it.
    SetMtime(Marker(label), now_ - c.age);
    std::optional<std::string> marker = ShouldLog(label, Path("base"), settings_);
    EXPECT_EQ(marker.has_value(), c.yes);
    if (marker) {
      EXPECT_EQ(*marker, Marker(label));
    }
  }
}

// With a umask of 0 the new file's mode is exactly what WriteMarker asks for, so a wider mode
// there would show.
TEST_F(ToollogTest, WriteMarkerCreatesPrivateEmptyFileOrTruncates) {
  ::umask(0);
  ASSERT_EQ(::mkdir(Path("m").c_str(), 0700), 0);
  std::string marker = Path("m/label");
  WriteMarker(marker, settings_.uid());
  struct stat st;
  ASSERT_EQ(::stat(marker.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 0);

  ASSERT_EQ(::truncate(marker.c_str(), 10), 0);
  SetMtime(marker, now_ - 48h);
  WriteMarker(marker, settings_.uid());
  ASSERT_EQ(::stat(marker.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_TRUE(ModifiedDuringTest(marker));

  // An empty marker from long ago counts from now once rewritten.
  SetMtime(marker, now_ - 72h);
  // The file is already empty here, so the new time must come from futimens even where truncating
  // leaves it alone.
  WriteMarker(marker, settings_.uid());
  EXPECT_TRUE(ModifiedDuringTest(marker));
}

// The user may put anything at the marker's place in the marker directory:
// a link to another file, or a file that is not the user's. The marker is
// never written through a link and nothing but a regular file of the user's
// own is emptied; what stood there stays as it was.
TEST_F(ToollogTest, WriteMarkerChangesNothingButTheUsersOwnFile) {
  struct Case {
    const char* name;
    std::function<void(const std::string& marker)> place;
    bool needs_root;
  };
  const std::string target = Path("target");
  const std::string missing = Path("missing");
  // The links fail at the open because of O_NOFOLLOW. The files given to user 65534 can be opened
  // by root, and WriteMarker then stops at the owner check, before it truncates.
  const Case cases[] = {
      {"link to a file",
       [&](const std::string& m) { ASSERT_EQ(::symlink(target.c_str(), m.c_str()), 0); }, false},
      {"link to a missing path",
       [&](const std::string& m) { ASSERT_EQ(::symlink(missing.c_str(), m.c_str()), 0); }, false},
      {"relative link to a file",
       [&](const std::string& m) { ASSERT_EQ(::symlink("../target", m.c_str()), 0); }, false},
      {"file of another user",
       [&](const std::string& m) {
         ASSERT_EQ(::rename(target.c_str(), m.c_str()), 0);
         ASSERT_EQ(::chown(m.c_str(), 65534, 65534), 0);
       },
       true},
      {"hard link to a file of another user",
       [&](const std::string& m) {
         ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
         ASSERT_EQ(::link(target.c_str(), m.c_str()), 0);
       },
       true},
  };
  ASSERT_EQ(::mkdir(Path("m").c_str(), 0700), 0);
  const std::string marker = Path("m/label");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_root && ::geteuid() != 0) {
      std::cout << "skipped \"" << c.name << "\": giving a file away needs root\n";
      continue;
    }
    // Each case needs a fresh target, because an earlier one may have moved it to the marker's
    // place or changed its owner.
    ASSERT_TRUE(testkit::RemoveAll(marker));
    ASSERT_TRUE(testkit::RemoveAll(target));
    testkit::WriteFile(target, "another's data");
    ASSERT_NO_FATAL_FAILURE(c.place(marker));
    struct stat before;
    // lstat looks at the entry itself, so for the link cases the inode, mode and size compared
    // below are the link's and not its target's.
    ASSERT_EQ(::lstat(marker.c_str(), &before), 0);
    SetMtime(marker, now_ - 48h);
    const std::int64_t old_mtime = MtimeNs(marker);

    WriteMarker(marker, settings_.uid());

    struct stat after;
    ASSERT_EQ(::lstat(marker.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same entry stays at the marker's place";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(MtimeNs(marker), old_mtime);
    // Without O_NOFOLLOW, O_CREAT would create the file that the dangling link names.
    EXPECT_FALSE(testkit::Exists(missing));
    // The case that renames the target leaves nothing at its old path; its contents are then
    // checked through the marker.
    if (testkit::Exists(target)) {
      EXPECT_EQ(testkit::ReadFile(target), "another's data");
    }
    if (S_ISREG(after.st_mode)) {
      EXPECT_EQ(testkit::ReadFile(marker), "another's data");
    }
  }
}

}  // namespace
}  // namespace orchard::base::toollog
