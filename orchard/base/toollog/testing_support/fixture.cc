#include "orchard/base/toollog/testing_support/fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "orchard/base/build/build.h"
#include "orchard/base/build/testing_support/stamps.h"
#include "orchard/base/flag_testing/flag_saver.h"
#include "orchard/platform/fs/fs.h"
#include "orchard/testkit/process.h"
#include "orchard/testkit/restore.h"

namespace orchard::base::toollog::testing_support {
namespace {

// Every test of the binary starts from the process arguments, the flags and
// the build stamps as they were when the first test started. The package is
// initialised first, so that its flag stays declared.
const bool kRestored =
    (InitPackage(), testkit::RestoreAfterEachTest<testkit::ArgsRestore, testkit::ExitHookRestore,
                                                  flag_testing::FlagSaver,
                                                  build::testing_support::StampsRestore>());

}  // namespace

void ToollogTest::SetUp() {
  dir_ = temp_dir_.Path();
  ASSERT_FALSE(dir_.empty());
  // Whole seconds, so that marker times set from it are exact on any file
  // system.
  now_ = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());

  settings_ = Settings::Defaults();
  Settings& s = settings_;
  s.marker_base = Path("base");
  s.syslog_endpoints = {Path("log1"), Path("log2")};
  s.kiln_address = Path("kiln");
  s.host_name = [] { return std::string(kHost); };
  s.now = [this] { return now_; };
  s.args = [] { return std::vector<std::string>{"/usr/bin/prog", "-a", "x y"}; };
  s.pid = [] { return kPid; };
  // However the test binary was started, the logger under test works as in
  // an ordinary program; a test that wants a set-id one says so.
  s.privileged = [] { return false; };
  s.dial = [this](platform::net::SocketKind kind, const std::string& path,
                  platform::net::UnixConn* conn) {
    dials_.emplace_back(kind, path);
    return platform::net::DialUnix(kind, path, conn);
  };
  // The program's flag, with a completion signal of the test's own.
  state_ = std::make_shared<State>(internal::ProgramState()->syslog_on_start);
}

void ToollogTest::TearDown() {
  // Some tests work inside the directory; leave it before removing it.
  EXPECT_EQ(::chdir("/"), 0);
}

std::string ToollogTest::MarkerDir() const {
  return Path("base/initgrove_syslog_dir." + std::to_string(::getuid()));
}

std::string ToollogTest::Marker(const std::string& label) const {
  return MarkerDir() + "/" + internal::MarkerFileName(label);
}

Log ToollogTest::Record(const std::string& label) const {
  build::build_target = label;
  return Entry(settings_.args(), settings_);
}

void ToollogTest::SetMtime(const std::string& path, std::chrono::system_clock::time_point t) const {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  timespec times[2];
  times[0].tv_sec = static_cast<time_t>(ns / 1'000'000'000);
  times[0].tv_nsec = static_cast<long>(ns % 1'000'000'000);
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::int64_t ToollogTest::MtimeNs(const std::string& path) const {
  platform::fs::FileInfo info;
  if (platform::fs::Lstat(path, &info)) return -1;
  return info.mtime_unix_ns;
}

bool ToollogTest::ModifiedDuringTest(const std::string& path) const {
  const auto since = now_ - std::chrono::seconds(1);
  return MtimeNs(path) >= std::chrono::nanoseconds(since.time_since_epoch()).count();
}

}  // namespace orchard::base::toollog::testing_support
