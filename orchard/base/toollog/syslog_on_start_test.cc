// The background work end to end, run on the test's own thread: relay,
// system log, daily limit and marker, with sockets bound in a temporary
// directory.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "orchard/base/toollog/internal/logger.h"
#include "orchard/base/toollog/testing_support/fixture.h"
#include "orchard/base/toollog/toollog.h"
#include "orchard/testkit/socket.h"
#include "orchard/testkit/temp.h"

namespace orchard::base::toollog {
namespace {

using internal::ShouldLog;
using internal::SyslogMessage;
using internal::WriteMarker;
using testing_support::ToollogTest;
using testkit::Exists;
using testkit::Listener;

using namespace std::chrono_literals;
using platform::net::SocketKind;

constexpr const char* kLabel = "//tools/demo:demo.main";
constexpr const char* kCorpHost = "ci-3.corp.orchard.example";

TEST_F(ToollogTest, SystemLogGetsOneExactLineAndTheMarkerIsWritten) {
  Listener log(SOCK_DGRAM, Path("log1"));
  ASSERT_TRUE(log.Ok());
  Log t = Record(kLabel);
  t.log_timestamp = 1700000000;
  t.build_timestamp = 1690000000;
  t.version = "0";
  t.uid = 0;
  SyslogOnStart(t, settings_, *state_);
  EXPECT_EQ(log.Received(),
            "<38>/usr/bin/prog[4242]: ToolLogProto sluice_tag=magpie_initgrove "
            "host_name: \"build-7.example.net\" language: \"cpp\" log_timestamp: 1700000000 "
            "uid: 0 log_path: \"//tools/demo:demo.main\" build_timestamp: 1690000000 "
            "version: \"0\" logger: \"syslog_cpp\" os: MAC_OS");
  EXPECT_EQ(log.Received(), std::nullopt) << "one line only";
  EXPECT_TRUE(Exists(Marker(kLabel)));
  EXPECT_TRUE(state_->done.Raised());
}

// Marker younger than a day: nothing is sent and the marker keeps its time.
// A day old or older, or missing: a line is sent and the marker rewritten.
TEST_F(ToollogTest, DailyLimit) {
  struct Case {
    const char* name;
    std::optional<std::chrono::system_clock::duration> age;  // none: no marker
    bool sent;
  };
  const Case cases[] = {
      {"no marker", std::nullopt, true},
      {"marker an hour old", 1h, false},
      {"marker a second short of a day", 24h - 1s, false},
      {"marker exactly a day old", 24h, true},
      {"marker three days old", 72h, true},
  };
  Listener log(SOCK_DGRAM, Path("log1"));
  ASSERT_TRUE(log.Ok());
  ASSERT_TRUE(ShouldLog(kLabel, Path("base"), settings_).has_value());  // makes the directory
  const std::string marker = Marker(kLabel);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(marker.c_str());
    std::int64_t before = -1;
    if (c.age) {
      WriteMarker(marker, settings_.uid());
      SetMtime(marker, now_ - *c.age);
      before = MtimeNs(marker);
    }
    SyslogOnStart(Record(kLabel), settings_, *state_);
    std::optional<std::string> line = log.Received();
    EXPECT_EQ(line.has_value(), c.sent);
    if (c.sent) {
      EXPECT_TRUE(ModifiedDuringTest(marker)) << "marker rewritten";
    } else {
      EXPECT_EQ(MtimeNs(marker), before) << "marker untouched";
    }
  }
}

// A marker directory that is not this user's private directory: nothing is
// sent, nothing is written, and the directory is left as it was.
TEST_F(ToollogTest, UnusableMarkerDirectory) {
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* name;
    bool needs_root;
    // Makes the bad directory at `dir`; `elsewhere` is a spare path.
    void (*make)(const std::string& dir, const std::string& elsewhere);
  };
  const Case cases[] = {
      {"symbolic link to a good directory", false,
       [](const std::string& dir, const std::string& elsewhere) {
         ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
         ASSERT_EQ(::symlink(elsewhere.c_str(), dir.c_str()), 0);
       }},
      {"mode 0755", false,
       [](const std::string& dir, const std::string&) {
         ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
         ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
       }},
      {"mode 0500 from the creation mask", false,
       [](const std::string&, const std::string&) { ::umask(0277); }},
      {"owned by another user", true,
       [](const std::string& dir, const std::string&) {
         ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
         ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
       }},
      {"a file in its place", false,
       [](const std::string& dir, const std::string&) { WriteMarker(dir, ::getuid()); }},
  };
  Listener log(SOCK_DGRAM, Path("log1"));
  ASSERT_TRUE(log.Ok());
  ASSERT_EQ(::mkdir(Path("base").c_str(), 0755), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_root && !root) continue;
    ASSERT_TRUE(testkit::RemoveAll(MarkerDir()));
    ASSERT_TRUE(testkit::RemoveAll(Path("elsewhere")));
    mode_t mask = ::umask(022);
    c.make(MarkerDir(), Path("elsewhere"));
    struct stat st_before {};
    bool existed = ::lstat(MarkerDir().c_str(), &st_before) == 0;

    SyslogOnStart(Record(kLabel), settings_, *state_);
    ::umask(mask);

    EXPECT_EQ(log.Received(), std::nullopt);
    EXPECT_TRUE(dials_.empty());
    EXPECT_FALSE(Exists(Marker(kLabel)));
    EXPECT_FALSE(Exists(Path("elsewhere/__tools_demo:demo_main")));
    struct stat st_after {};
    ASSERT_EQ(::lstat(MarkerDir().c_str(), &st_after), 0);
    if (existed) {
      EXPECT_EQ(st_after.st_mode, st_before.st_mode) << "never changes an existing directory";
      EXPECT_EQ(st_after.st_uid, st_before.st_uid);
    } else {
      EXPECT_EQ(st_after.st_mode & 07777, 0500u) << "made under the mask, then refused";
    }
  }
}

TEST_F(ToollogTest, NoSystemLogAllSixAttemptsInOrderAndMarkerStillWritten) {
  SyslogOnStart(Record(kLabel), settings_, *state_);
  const std::vector<std::pair<SocketKind, std::string>> want = {
      {SocketKind::kDatagram, Path("log1")},  {SocketKind::kDatagram, Path("log2")},
      {SocketKind::kStream, Path("log1")},    {SocketKind::kStream, Path("log2")},
      {SocketKind::kSeqPacket, Path("log1")}, {SocketKind::kSeqPacket, Path("log2")},
  };
  EXPECT_EQ(dials_, want);
  EXPECT_TRUE(Exists(Marker(kLabel)));
  EXPECT_TRUE(state_->done.Raised());
}

// The first connection made takes the line; the attempts stop there.
TEST_F(ToollogTest, FirstSystemLogThatConnectsTakesTheLine) {
  struct Case {
    const char* name;
    int type;
    const char* endpoint;
    std::size_t attempts;
  };
  const Case cases[] = {
      {"datagram on the second path", SOCK_DGRAM, "log2", 2},
      {"stream on the first path", SOCK_STREAM, "log1", 3},
      {"stream on the second path", SOCK_STREAM, "log2", 4},
      {"sequenced packets on the second path", SOCK_SEQPACKET, "log2", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dials_.clear();
    ::unlink(Marker(kLabel).c_str());
    ::unlink(Path(c.endpoint).c_str());
    Listener log(c.type, Path(c.endpoint));
    ASSERT_TRUE(log.Ok());
    SyslogOnStart(Record(kLabel), settings_, *state_);
    EXPECT_EQ(dials_.size(), c.attempts);
    std::optional<std::string> line = log.Received();
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(*line, SyslogMessage(Record(kLabel), settings_));
    EXPECT_TRUE(Exists(Marker(kLabel)));
  }
}

// The relay takes every start, with its arguments, at the default address
// in the working directory; the system log and the marker are left alone.
TEST_F(ToollogTest, CorporateHostSendsToTheRelay) {
  settings_.kiln_address = Settings::Defaults().kiln_address;
  settings_.host_name = [] { return std::string(kCorpHost); };
  Listener relay(SOCK_STREAM, Path("@grove-toollogger-kiln"));
  Listener log(SOCK_DGRAM, Path("log1"));
  ASSERT_TRUE(relay.Ok() && log.Ok());
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  for (int start = 0; start < 2; ++start) {
    SyslogOnStart(Record(kLabel), settings_, *state_);
    std::optional<std::string> text = relay.Received();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, Message(Record(kLabel), true));
    EXPECT_NE(text->find(" argv: \"/usr/bin/prog\" argv: \"-a\" argv: \"x y\""), std::string::npos);
  }
  EXPECT_EQ(log.Received(), std::nullopt);
  EXPECT_FALSE(Exists(Path("base")));
  EXPECT_EQ(dials_.front(),
            std::make_pair(SocketKind::kStream, std::string("@grove-toollogger-kiln")));
  EXPECT_TRUE(state_->done.Raised());
}

// Only host names that end with a corporate suffix try the relay; without a
// relay they go on to the system log with its daily limit.
TEST_F(ToollogTest, CorporateSuffixDecidesWhetherTheRelayIsTried) {
  struct Case {
    const char* host;
    bool relay;
  };
  const Case cases[] = {
      {"ci-3.corp.orchard.example", true},
      {"db.prod.orchard.example", true},
      {".corp.orchard.example", true},
      {"corp.orchard.example", false},
      {"ci-3.corp.orchard.example.", false},
      {"ci-3.CORP.orchard.example", false},
      {"", false},
  };
  Listener log(SOCK_DGRAM, Path("log1"));
  ASSERT_TRUE(log.Ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    std::string host = c.host;
    settings_.host_name = [host] { return host; };
    dials_.clear();
    ::unlink(Marker(kLabel).c_str());
    SyslogOnStart(Record(kLabel), settings_, *state_);
    ASSERT_FALSE(dials_.empty());
    EXPECT_EQ(dials_.front() == std::make_pair(SocketKind::kStream, Path("kiln")), c.relay);
    EXPECT_TRUE(log.Received().has_value());
    EXPECT_TRUE(Exists(Marker(kLabel)));
  }
}

// A relay listening as user `uid` in a child process. Report() tells, once
// the logger is done, whether a connection came and what it carried.
class ForeignRelay {
 public:
  ForeignRelay(const std::string& path, unsigned uid) {
    int ready[2], go[2], result[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0 || ::pipe(result) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // The child sees the end of `go` only once no process holds its
      // writing end but the parent.
      ::close(ready[0]);
      ::close(go[1]);
      ::close(result[0]);
      Child(path, uid, ready[1], go[0], result[1]);
    }
    ::close(ready[1]);
    ::close(go[0]);
    ::close(result[1]);
    go_ = go[1];
    result_ = result[0];
    char c = 0;
    ok_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
  }

  bool Ok() const { return ok_; }

  // "none" when no connection was waiting, else "got:" and what it carried.
  std::string Report() {
    ::close(go_);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(result_, buf, sizeof buf)) > 0;) {
      out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(result_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    return out;
  }

 private:
  [[noreturn]] static void Child(const std::string& path, unsigned uid, int ready, int go,
                                 int result) {
    if (uid != 0 && (::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(1);
    Listener relay(SOCK_STREAM, path);
    if (!relay.Ok()) ::_exit(1);
    char c = 'r';
    if (::write(ready, &c, 1) != 1) ::_exit(1);
    while (::read(go, &c, 1) > 0) {
    }
    std::optional<std::string> got = relay.Received();
    std::string out = got ? "got:" + *got : "none";
    if (::write(result, out.data(), out.size()) < 0) ::_exit(1);
    ::_exit(0);
  }

  pid_t pid_ = -1;
  int go_ = -1;
  int result_ = -1;
  bool ok_ = false;
};

// A set-id program does none of the work, whatever the host: no relay, no
// marker directory, no system log, no marker; the signal is still raised.
TEST_F(ToollogTest, PrivilegedProcessOnlyRaisesTheSignal) {
  settings_.privileged = [] { return true; };
  settings_.host_name = [] { return std::string(kCorpHost); };
  Listener log(SOCK_DGRAM, Path("log1"));
  ASSERT_TRUE(log.Ok());
  SyslogOnStart(Record(kLabel), settings_, *state_);
  EXPECT_TRUE(dials_.empty());
  EXPECT_FALSE(Exists(Path("base")));
  EXPECT_EQ(log.Received(), std::nullopt);
  EXPECT_TRUE(state_->done.Raised());
}

// The relay receives the whole command line, so only one run by root or by
// this process's own user gets it; any other is treated as a failed relay.
TEST_F(ToollogTest, RelayOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a relay as another user";
  struct Case {
    const char* name;
    unsigned relay_uid;
    unsigned own_uid;
    bool accepted;
  };
  const Case cases[] = {
      {"relay of another user", 65534, 0, false},
      {"relay of another user, neither root", 65533, 65534, false},
      {"relay of the same user", 65534, 65534, true},
      {"relay of root", 0, 65534, true},
  };
  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
  settings_.host_name = [] { return std::string(kCorpHost); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings_.uid = [&c] { return c.own_uid; };
    ::unlink(Path("kiln").c_str());
    ::unlink(Marker(kLabel).c_str());
    ForeignRelay relay(Path("kiln"), c.relay_uid);
    ASSERT_TRUE(relay.Ok());
    Listener log(SOCK_DGRAM, Path("log1"));
    ASSERT_TRUE(log.Ok());
    Log t = Record(kLabel);
    SyslogOnStart(t, settings_, *state_);
    if (c.accepted) {
      EXPECT_EQ(relay.Report(), "got:" + Message(t, true));
      EXPECT_EQ(log.Received(), std::nullopt);
    } else {
      EXPECT_EQ(relay.Report(), "got:") << "connected, sent nothing";
      // On to the system log path. Its marker check runs as the faked user,
      // whose directory root cannot own, so only a directory owned by the
      // real user sends the line.
      EXPECT_EQ(log.Received().has_value(), c.own_uid == ::getuid());
    }
    ::unlink(Path("log1").c_str());
  }
}

}  // namespace
}  // namespace orchard::base::toollog
