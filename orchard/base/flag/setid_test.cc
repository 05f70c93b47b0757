// A set-user-id-root program on the flag library, run by an ordinary user
// who names root's private file as a flag file, directly, from a file of
// their own or through the environment: the program reads none of it and
// says why, while the same program without the set-id bit reads the user's
// own files.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "orchard/testkit/child.h"
#include "orchard/testkit/setid.h"
#include "orchard/testkit/temp.h"
#include "orchard/testkit/user.h"

namespace orchard::base::flag {
namespace {

constexpr const char* kSecret = "root's secret";
constexpr const char* kRefused =
    "flag files are not read in a privileged start (set-user-id, set-group-id or file "
    "capabilities)";
constexpr const char* kEnvRefused =
    "the environment is not read in a privileged start (set-user-id, set-group-id or file "
    "capabilities)";

// Runs `program` with `args` and the only environment entry `env` (if not
// empty) as `user`, from `dir`, in a child process.
testkit::ChildResult RunAs(const testkit::TempUser& user, const std::string& dir,
                           const std::string& program, const std::vector<std::string>& args,
                           const std::string& env) {
  return testkit::RunInChild([&] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(user.Gid()) != 0 || ::setuid(user.Uid()) != 0 ||
        ::chdir(dir.c_str()) != 0) {
      std::_Exit(126);
    }
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (!env.empty()) envp.push_back(const_cast<char*>(env.c_str()));
    envp.push_back(nullptr);
    ::execve(program.c_str(), argv.data(), envp.data());
    std::_Exit(127);
  });
}

TEST(SetIdFlagFileTest, PrivilegedStartReadsNoFlagFileAndNoEnvironment) {
  testkit::SetIdStage stage(SETID_PROGRAM);
  // A fault in the set-up has failed the test already; the skip keeps it so.
  if (!stage.Ok()) GTEST_SKIP() << stage.Why();
  const testkit::TempUser& user = stage.User();
  const std::string& dir = stage.Dir();
  const std::string& program = stage.Program();
  ASSERT_EQ(::chown(program.c_str(), 0, 0), 0);
  // Root's private file, and the user's files that name it or not.
  const std::string secret = dir + "/secret.flags";
  testkit::WriteFile(secret, std::string("-text=") + kSecret + "\n");
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  const std::string names_secret = dir + "/names_secret.flags";
  testkit::WriteFile(names_secret, "-flagfile=secret.flags\n");
  const std::string own = dir + "/own.flags";
  testkit::WriteFile(own, "-text=own\n");
  for (const std::string& path : {names_secret, own}) {
    ASSERT_EQ(::chown(path.c_str(), user.Uid(), user.Gid()), 0);
  }

  // The program, set-user-id, must run as root for the cases to mean
  // anything.
  ASSERT_EQ(::chmod(program.c_str(), S_ISUID | 0755), 0) << std::strerror(errno);
  testkit::ChildResult probe = RunAs(user, dir, program, {}, "");
  if (probe.out != "euid=0 text=\n") {
    GTEST_SKIP() << "the system did not start the program with the ids of its set-id bit: "
                 << probe.out << probe.err;
  }

  struct Case {
    const char* what;
    mode_t mode;
    std::vector<std::string> args;
    std::string env;
    int status;
    std::string out;    // after "euid=N "
    std::string error;  // the first line of standard error
  };
  const Case cases[] = {
      {"set-user-id, root's file named", S_ISUID | 0755, {"-flagfile=" + secret}, "", 2, "",
       "invalid value \"" + secret + "\" for flag -flagfile: " + kRefused},
      {"set-user-id, a file that names root's", S_ISUID | 0755, {"-flagfile=" + names_secret}, "",
       2, "", "invalid value \"" + names_secret + "\" for flag -flagfile: " + kRefused},
      {"set-user-id, root's file through the environment", S_ISUID | 0755, {"-fromenv=flagfile"},
       "FLAGS_flagfile=" + secret, 2, "",
       std::string("invalid value \"flagfile\" for flag -fromenv: ") + kEnvRefused},
      {"set-user-id, a value through the environment", S_ISUID | 0755, {"-tryfromenv=text"},
       "FLAGS_text=x", 2, "",
       std::string("invalid value \"text\" for flag -tryfromenv: ") + kEnvRefused},
      {"no set-id bit, the user's own file", 0755, {"-flagfile=" + own}, "", 0, "text=own\n", ""},
      {"no set-id bit, root's file is not the user's to read", 0755, {"-flagfile=" + names_secret},
       "", 2, "",
       names_secret + ":1: invalid value \"secret.flags\" for flag -flagfile: open " + secret +
           ": Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(::chmod(program.c_str(), c.mode), 0) << std::strerror(errno);
    testkit::ChildResult result = RunAs(user, dir, program, c.args, c.env);
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    if (c.status == 0) {
      EXPECT_EQ(result.out, "euid=" + std::to_string(user.Uid()) + " " + c.out);
    }
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.error);
    EXPECT_EQ(result.out.find(kSecret), std::string::npos);
    EXPECT_EQ(result.err.find(kSecret), std::string::npos);
  }
}

}  // namespace
}  // namespace orchard::base::flag
