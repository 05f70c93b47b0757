#include "orchard/platform/process/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "orchard/platform/process/internal/state.h"
#include "orchard/testkit/child.h"
#include "orchard/testkit/process.h"
#include "orchard/testkit/restore.h"

namespace orchard::platform::process {
namespace {

// Every test starts from the arguments the binary was started with.
const bool kRestored =
    testkit::RestoreAfterEachTest<testkit::ArgsRestore, testkit::ExitHookRestore>();

TEST(ProcessTest, ArgsStartWithTheProgramPath) {
  ASSERT_FALSE(Args().empty());
  EXPECT_NE(Args()[0].find("platform_process_test"), std::string::npos);
  internal::MutableArgs() = {"prog", "-a", ""};
  EXPECT_EQ(Args(), (std::vector<std::string>{"prog", "-a", ""}));
}

TEST(ProcessTest, IdsAndHostName) {
  EXPECT_EQ(Pid(), static_cast<int>(::getpid()));
  EXPECT_EQ(Uid(), static_cast<unsigned>(::getuid()));
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  EXPECT_EQ(Hostname(), name);
}

// An effective user or group id apart from the real one counts as
// privileged; ids changed back do not. Ids are changed in a child.
TEST(ProcessTest, PrivilegedWhenEffectiveAndRealIdsDiffer) {
  if (::geteuid() != 0) GTEST_SKIP() << "changing the effective ids needs root";
  ASSERT_FALSE(Privileged()) << "the test binary must run as started";
  testkit::ChildResult child = testkit::RunInChild([] {
    std::string seen;
    auto note = [&seen](const char* what, bool changed) {
      seen += std::string(what) + (changed ? (Privileged() ? " yes\n" : " no\n") : " failed\n");
    };
    note("setegid", ::setegid(65534) == 0);
    note("setegid back", ::setegid(0) == 0);
    note("seteuid", ::seteuid(65534) == 0);
    note("seteuid back", ::seteuid(0) == 0);
    (void)::write(STDOUT_FILENO, seen.data(), seen.size());
  });
  EXPECT_EQ(child.status, testkit::kChildReturned) << child.err;
  EXPECT_EQ(child.out, "setegid yes\nsetegid back no\nseteuid yes\nseteuid back no\n");
}

TEST(ProcessDeathTest, ClosedStandardDescriptorsLeadNowhere) {
  EXPECT_EXIT(
      {
        ::close(0);
        ::close(1);
        OpenClosedStandardDescriptors();
        // A file opened now must not become standard input or output.
        int next = ::open("/dev/null", O_RDONLY);
        Exit(next > 2 && ::fcntl(0, F_GETFD) != -1 && ::fcntl(1, F_GETFD) != -1 &&
                     ::write(1, "x", 1) == 1
                 ? 0
                 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(ProcessDeathTest, ExitEndsWithStatus) { EXPECT_EXIT(Exit(3), testing::ExitedWithCode(3), ""); }

struct ExitSeen {
  int status;
};

void ThrowingHook(int status) { throw ExitSeen{status}; }
void ReturningHook(int) {}

TEST(ProcessTest, ExitHookThatThrowsKeepsTheProcess) {
  internal::ExitHookSlot().store(ThrowingHook);
  int seen = -1;
  try {
    Exit(7);
  } catch (const ExitSeen& e) {
    seen = e.status;
  }
  internal::ExitHookSlot().store(nullptr);
  EXPECT_EQ(seen, 7);
}

TEST(ProcessDeathTest, ExitStillEndsWhenTheHookReturns) {
  EXPECT_EXIT(
      {
        internal::ExitHookSlot().store(ReturningHook);
        Exit(4);
      },
      testing::ExitedWithCode(4), "");
}

// What the program wrote through buffered streams and never flushed reaches
// the files before the process ends: C stdio, std::cout synchronised with
// stdio (the default) and unsynchronised, and std::clog. The child's
// streams are files, so stdio buffers them fully.
TEST(ProcessTest, ExitFlushesTheStandardStreams) {
  struct Case {
    const char* name;
    bool synced;
  };
  for (const Case& c : {Case{"synced", true}, Case{"unsynced", false}}) {
    SCOPED_TRACE(c.name);
    testkit::ChildResult child = testkit::RunInChild([&c] {
      if (!c.synced) std::ios::sync_with_stdio(false);
      std::printf("printf line\n");
      std::cout << "cout line\n";
      std::clog << "clog line\n";
      Exit(3);
    });
    EXPECT_EQ(child.status, 3);
    EXPECT_NE(child.out.find("printf line\n"), std::string::npos) << child.out;
    EXPECT_NE(child.out.find("cout line\n"), std::string::npos) << child.out;
    EXPECT_EQ(child.err, "clog line\n");
  }
}

}  // namespace
}  // namespace orchard::platform::process
