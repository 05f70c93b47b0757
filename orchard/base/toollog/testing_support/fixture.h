// Test fixture of the launch logger: settings to hand it (settings_), with a
// temporary directory for the marker base and the sockets, fixed host name,
// clock, pid and arguments, an unprivileged process, and a record of every
// connection attempt; and a state of the test's own (state_), whose
// completion signal starts lowered. The stamps, the flags and the process
// arguments are put back after each test of a binary that links this (see
// fixture.cc).
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "orchard/base/toollog/internal/logger.h"
#include "orchard/base/toollog/state.h"
#include "orchard/base/toollog/toollog.h"
#include "orchard/platform/net/unix.h"
#include "orchard/testkit/temp.h"

namespace orchard::base::toollog::testing_support {

class ToollogTest : public ::testing::Test {
 protected:
  static constexpr int kPid = 4242;
  static constexpr const char* kHost = "build-7.example.net";

  void SetUp() override;
  void TearDown() override;

  // A path in the fixture's directory.
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // The marker directory under the fixture's marker base for this user.
  std::string MarkerDir() const;
  // The marker file of `label`.
  std::string Marker(const std::string& label) const;
  // A record like Entry makes, for settings_ and `label`.
  Log Record(const std::string& label) const;
  // Sets the modification time of `path`, without following a symbolic link.
  void SetMtime(const std::string& path, std::chrono::system_clock::time_point t) const;
  // The modification time of `path` in nanoseconds, or -1.
  std::int64_t MtimeNs(const std::string& path) const;
  // Whether `path` was modified at the start of the test or later. A file's
  // time comes from the kernel's coarse clock, which may lag the system
  // clock by a tick, so a time up to a second before now_ counts too; any
  // older time is one the test set.
  bool ModifiedDuringTest(const std::string& path) const;

  testkit::TempDir temp_dir_;
  std::string dir_;                            // temp_dir_'s path
  std::chrono::system_clock::time_point now_;  // what settings_.now says
  // Settings::Defaults() with the fixture's directory and sources; what the
  // tests hand the logger, changed as a test needs.
  Settings settings_;
  // Every call of settings_.dial, in order.
  std::vector<std::pair<platform::net::SocketKind, std::string>> dials_;
  // What the tests start the logger with: it reads the program's flag
  // syslog_on_start, and its signal is raised by this test's logger only.
  std::shared_ptr<State> state_;
};

}  // namespace orchard::base::toollog::testing_support
