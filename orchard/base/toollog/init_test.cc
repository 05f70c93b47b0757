// The package initialisation, the flag and the start of the logger.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "orchard/base/build/build.h"
#include "orchard/base/flag/flag.h"
#include "orchard/base/toollog/testing_support/fixture.h"
#include "orchard/base/toollog/toollog.h"
#include "orchard/platform/sync/signal.h"
#include "orchard/testkit/child.h"
#include "orchard/testkit/limits.h"
#include "orchard/testkit/socket.h"
#include "orchard/testkit/temp.h"

namespace orchard::base::toollog {
namespace {

using testing_support::ToollogTest;
using testkit::Listener;

TEST_F(ToollogTest, FlagIsDeclaredOnceAsThisPackages) {
  InitPackage();  // a second initialisation declares nothing again
  const flag::Flag* f = flag::CommandLine().Lookup("syslog_on_start");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->usage,
            "syslog() on program start-up.  We collect these logs to identify used (vs obsolete) "
            "binaries");
  EXPECT_EQ(f->def_value, "true");
  EXPECT_EQ(f->import_path, "orchard/base/toollog");
  EXPECT_FALSE(f->important);
  EXPECT_TRUE(flag::IsBoolean(f));
  EXPECT_FALSE(SyslogOnStartDone().Raised());
}

// A logger works with the state it is started with: its flag decides, and
// only its signal is raised, neither the program's nor another state's.
TEST_F(ToollogTest, StartReadsAndRaisesOnlyTheStateItIsGiven) {
  const bool off = false;
  auto own = std::make_shared<State>(&off);
  ASSERT_TRUE(*state_->syslog_on_start) << "the program's flag is on";
  Start(settings_, own);
  EXPECT_TRUE(own->done.Raised());
  EXPECT_TRUE(dials_.empty()) << "its own flag, off, was read";
  EXPECT_FALSE(state_->done.Raised());
  EXPECT_FALSE(SyslogOnStartDone().Raised());
}

// The program's start (as Init does it) works with the program's state,
// whose signal SyslogOnStartDone shows; a test's state is left alone. In a
// child, since the program's signal, once raised, stays raised.
TEST_F(ToollogTest, ProgramsStartRaisesTheProgramsSignal) {
  ASSERT_FALSE(flag::CommandLine().Lookup("syslog_on_start")->value->Set("false"));
  const testkit::ChildResult child = testkit::RunInChild([this] {
    Start(settings_);
    std::fputs(SyslogOnStartDone().Raised() ? "program raised\n" : "program lowered\n", stdout);
    std::fputs(state_->done.Raised() ? "test raised\n" : "test lowered\n", stdout);
    std::fflush(stdout);
  });
  EXPECT_EQ(child.out, "program raised\ntest lowered\n") << child.err;
  EXPECT_EQ(child.status, testkit::kChildReturned);
}

// With the flag off nothing is built or touched; only the signal is raised.
TEST_F(ToollogTest, StartWithFlagOffTouchesNothing) {
  Listener log(SOCK_DGRAM, Path("log1"));
  ASSERT_TRUE(log.Ok());
  ASSERT_FALSE(flag::CommandLine().Lookup("syslog_on_start")->value->Set("false"));
  bool host_asked = false;
  settings_.host_name = [&host_asked] {
    host_asked = true;
    return std::string(kHost);
  };
  Start(settings_, state_);
  EXPECT_TRUE(state_->done.Raised());
  EXPECT_FALSE(host_asked) << "no record built";
  EXPECT_TRUE(dials_.empty());
  struct stat st;
  EXPECT_NE(::lstat(Path("base").c_str(), &st), 0) << "no directory";
  EXPECT_EQ(log.Received(), std::nullopt);
}

// With the flag on, Start returns at once and the background task sends the
// record with the process arguments, then raises the signal.
TEST_F(ToollogTest, StartRunsTheLoggerOnABackgroundTask) {
  settings_.host_name = [] { return std::string("ci-3.corp.orchard.example"); };
  Listener relay(SOCK_STREAM, Path("kiln"));
  ASSERT_TRUE(relay.Ok());
  Start(settings_, state_);
  state_->done.Wait();
  std::optional<std::string> text = relay.Received();
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("host_name: \"ci-3.corp.orchard.example\""), std::string::npos) << *text;
  EXPECT_NE(text->find(" argv: \"/usr/bin/prog\" argv: \"-a\" argv: \"x y\""), std::string::npos)
      << *text;
}

// The background task works with the settings it was started with: what
// the caller changes in its own settings once Start returned never reaches
// the task. The task is held at its first dial (the relay's, which no one
// answers) while the caller points its settings elsewhere.
TEST_F(ToollogTest, StartHandsTheTaskItsOwnSettings) {
  platform::sync::Signal dialing;
  platform::sync::Signal go;
  const DialFunc record_dial = settings_.dial;
  settings_.host_name = [] { return std::string("ci-3.corp.orchard.example"); };
  settings_.dial = [&dialing, &go, record_dial](platform::net::SocketKind kind,
                                                const std::string& path,
                                                platform::net::UnixConn* conn) {
    if (!dialing.Raised()) {
      dialing.Raise();
      go.Wait();
    }
    return record_dial(kind, path, conn);
  };
  Listener log(SOCK_DGRAM, Path("log1"));
  ASSERT_TRUE(log.Ok());
  build::build_target = "//tools/demo:demo.main";

  Start(settings_, state_);
  dialing.Wait();
  settings_.marker_base = Path("elsewhere");
  settings_.syslog_endpoints = {Path("elsewhere.log")};
  go.Raise();
  state_->done.Wait();

  EXPECT_NE(log.Received(), std::nullopt) << "the line went to the endpoint of the start";
  EXPECT_TRUE(testkit::Exists(Marker("//tools/demo:demo.main")));
  EXPECT_FALSE(testkit::Exists(Path("elsewhere")));
}

// When no task can be started the launch goes unrecorded, but the signal is
// still raised, so a program waiting for the logger goes on. Shown in a
// child process that no new thread is allowed.
TEST_F(ToollogTest, StartRaisesTheSignalWhenNoTaskCanStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to take on a user held to a process limit";
  Listener relay(SOCK_STREAM, Path("kiln"));
  ASSERT_TRUE(relay.Ok());
  const testkit::ChildResult child = testkit::RunInChild([this] {
    if (!testkit::RefuseNewThreads()) {
      std::fputs("process limit not set\n", stdout);
      return;
    }
    Start(settings_, state_);
    std::fputs(state_->done.Raised() ? "raised\n" : "not raised\n", stdout);
    std::fflush(stdout);
  });
  EXPECT_EQ(child.out, "raised\n");
  EXPECT_EQ(child.err, "");
  EXPECT_EQ(child.status, testkit::kChildReturned);
  EXPECT_EQ(relay.Received(), std::nullopt) << "nothing sent";
}

}  // namespace
}  // namespace orchard::base::toollog
