// A set-id program on the libraries, run by an ordinary user who prepared
// the marker directory to aim the launch logger at a file of root's: the
// logger does nothing at all there, while the same program without the
// set-id bit, run by the same user, writes its marker and its line.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "orchard/testkit/child.h"
#include "orchard/testkit/setid.h"
#include "orchard/testkit/socket.h"
#include "orchard/testkit/temp.h"
#include "orchard/testkit/user.h"

namespace orchard::base::grove {
namespace {

constexpr const char* kRootsData = "root's data";

// A set-up of the program as installed and of the marker directory as the
// user left it.
struct Case {
  const char* name;
  mode_t program_mode;   // with S_ISUID or S_ISGID for a set-id program
  bool link_to_missing;  // the marker links to a missing path, else to root's file
  bool set_id;           // whether the logger must keep still
};

// Runs `program` with the arguments `base` and `log` as `user`, from `dir`,
// in a child process.
testkit::ChildResult RunAs(const testkit::TempUser& user, const std::string& dir,
                           const std::string& program, const std::string& base,
                           const std::string& log) {
  return testkit::RunInChild([&] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(user.Gid()) != 0 || ::setuid(user.Uid()) != 0 ||
        ::chdir(dir.c_str()) != 0) {
      std::_Exit(126);
    }
    ::execl(program.c_str(), program.c_str(), base.c_str(), log.c_str(), nullptr);
    std::_Exit(127);
  });
}

TEST(SetIdProgramTest, LauncherOfASetIdProgramTouchesNothing) {
  testkit::SetIdStage stage(SETID_PROGRAM);
  // A fault in the set-up has failed the test already; the skip keeps it so.
  if (!stage.Ok()) GTEST_SKIP() << stage.Why();
  const testkit::TempUser& user = stage.User();
  const std::string& dir = stage.Dir();
  const std::string& program = stage.Program();

  const Case cases[] = {
      {"set-user-id root, link to root's file", S_ISUID | 0755, false, true},
      {"set-user-id root, link to a missing path", S_ISUID | 0755, true, true},
      {"set-group-id root, link to root's file", S_ISGID | 0755, false, true},
      {"set-group-id root, link to a missing path", S_ISGID | 0755, true, true},
      {"no set-id bit, no link", 0755, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string run = dir + "/run" + std::to_string(n++);
    const std::string base = run + "/base";
    const std::string marker_dir = base + "/initgrove_syslog_dir." + std::to_string(user.Uid());
    const std::string marker = marker_dir + "/unknown";  // the program's build target
    const std::string target = run + "/roots_file";
    const std::string missing = run + "/made_by_root";
    const std::string log = run + "/log";
    ASSERT_EQ(::mkdir(run.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(base.c_str(), 0755), 0);
    // Root's file, which root's group may write to as well.
    testkit::WriteFile(target, kRootsData);
    ASSERT_EQ(::chmod(target.c_str(), 0664), 0);
    // What the user made: the marker directory, private and the user's own,
    // and in it a link in the marker's place, made a day old so that the
    // logger would write the marker.
    ASSERT_EQ(::mkdir(marker_dir.c_str(), 0700), 0);
    ASSERT_EQ(::chown(marker_dir.c_str(), user.Uid(), user.Gid()), 0);
    if (c.set_id) {
      ASSERT_EQ(::symlink((c.link_to_missing ? missing : target).c_str(), marker.c_str()), 0);
      ASSERT_EQ(::lchown(marker.c_str(), user.Uid(), user.Gid()), 0);
      const auto old = std::chrono::system_clock::now() - std::chrono::hours(48);
      const timespec when{std::chrono::system_clock::to_time_t(old), 0};
      const timespec times[2] = {when, when};
      ASSERT_EQ(::utimensat(AT_FDCWD, marker.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    testkit::Listener listener(SOCK_DGRAM, log);
    ASSERT_TRUE(listener.Ok());
    ASSERT_EQ(::chmod(log.c_str(), 0666), 0);
    ASSERT_EQ(::chown(program.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(program.c_str(), c.program_mode), 0) << std::strerror(errno);

    testkit::ChildResult result = RunAs(user, run, program, base, log);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const unsigned uid = user.Uid();
    const unsigned gid = user.Gid();
    const unsigned euid = (c.program_mode & S_ISUID) != 0 ? 0 : uid;
    const unsigned egid = (c.program_mode & S_ISGID) != 0 ? 0 : gid;
    const std::string ids = "uid=" + std::to_string(uid) + " euid=" + std::to_string(euid) +
                            " gid=" + std::to_string(gid) + " egid=" + std::to_string(egid) + "\n";
    if (result.out != ids) {
      GTEST_SKIP() << "the system did not start the program with the ids of its set-id bits: "
                   << result.out;
    }

    EXPECT_EQ(testkit::ReadFile(target), kRootsData);
    EXPECT_FALSE(testkit::Exists(missing));
    struct stat st;
    ASSERT_EQ(::lstat(marker.c_str(), &st), 0);
    if (c.set_id) {
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the user's link stays";
      EXPECT_EQ(listener.Received(), std::nullopt) << "no system log line";
    } else {
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_uid, user.Uid());
      EXPECT_NE(listener.Received(), std::nullopt) << "the line of an ordinary start";
    }
  }
}

}  // namespace
}  // namespace orchard::base::grove
