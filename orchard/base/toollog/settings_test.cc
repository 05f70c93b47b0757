// The settings that the start-up function hands the launch logger.
#include "orchard/base/toollog/settings.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "orchard/platform/net/unix.h"
#include "orchard/platform/process/process.h"
#include "orchard/testkit/socket.h"
#include "orchard/testkit/temp.h"

namespace orchard::base::toollog {
namespace {

TEST(SettingsTest, DefaultsAreTheProgramsFixedSettings) {
  const Settings s = Settings::Defaults();
  EXPECT_EQ(s.write_timeout, std::chrono::seconds(1));
  EXPECT_EQ(s.syslog_endpoints, (std::vector<std::string>{"/dev/log", "/var/run/syslog"}));
  EXPECT_EQ(s.kiln_address, "@grove-toollogger-kiln");
  ASSERT_EQ(s.corp_domain_suffixes.size(), 2u);
  // The relay check compares plain string endings, so the leading dot pins the match to a whole
  // label: without it, "xcorp.orchard.example" would count as a corporate host.
  for (const std::string& suffix : s.corp_domain_suffixes) {
    EXPECT_EQ(suffix.front(), '.') << suffix;
  }
  EXPECT_EQ(s.marker_base, "/tmp");
  EXPECT_EQ(s.priority, 38);
}

TEST(SettingsTest, DefaultsReadTheProcessAndTheSystem) {
  const Settings s = Settings::Defaults();
  EXPECT_EQ(s.host_name(), platform::process::Hostname());
  // The real id, not the effective one; the two can differ in a set-id program.
  EXPECT_EQ(s.uid(), static_cast<unsigned>(::getuid()));
  EXPECT_EQ(s.pid(), static_cast<int>(::getpid()));
  EXPECT_EQ(s.args(), platform::process::Args());
  EXPECT_EQ(s.privileged(), platform::process::Privileged());
  // Two readings of the clock rarely agree, so the source's value is bracketed between direct
  // ones; a wall clock set back meanwhile would fail this.
  const auto before = std::chrono::system_clock::now();
  const auto now = s.now();
  EXPECT_LE(before, now);
  EXPECT_LE(now, std::chrono::system_clock::now());
  // A std::function cannot be compared with DialUnix, so a real connection to a listening socket
  // shows that dial works.
  testkit::TempDir dir;
  const std::string path = dir.Path() + "/sock";
  testkit::Listener listener(SOCK_STREAM, path);
  ASSERT_TRUE(listener.Ok());
  platform::net::UnixConn conn;
  // An Error converts to true on failure, so false here means connected.
  EXPECT_FALSE(s.dial(platform::net::SocketKind::kStream, path, &conn));
  EXPECT_TRUE(conn.IsOpen());
}

}  // namespace
}  // namespace orchard::base::toollog
