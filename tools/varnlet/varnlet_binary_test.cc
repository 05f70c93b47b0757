// End-to-end: the built tool under a frozen clock and a fixed zone.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tools/varnlet/test_streams.h"

extern char** environ;

namespace orchard::tools::varnlet {
namespace {

// A wall-clock time without a zone: faketime reads it in the TZ of the run, so the same text
// yields -07:00, Z or +05:30 in the expected timestamps.
constexpr char kFrozenNoon[] = "2021-06-01 12:00:00";

// Tries each colon-separated element of PATH in turn. For "/a:/b" (size 5) the starts are 0 and 3;
// the last element ends at the size, which puts the next start at 6 and stops the loop.
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Runs the tool under faketime with TZ set to `zone`, its standard output
// and standard error on `out_fd` and `err_fd`; returns the wait status.
int RunFrozen(const std::string& zone, const std::vector<std::string>& tool_args, int out_fd,
              int err_fd) {
  std::vector<std::string> args = {"faketime", "-f", kFrozenNoon, VARNLET_BINARY};
  args.insert(args.end(), tool_args.begin(), tool_args.end());
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry = *e;
    // Both variables are set again below. An inherited entry left in place would give the child
    // two of the same name, and a lookup could find the old one first.
    if (!entry.starts_with("TZ=") && !entry.starts_with("ASAN_OPTIONS=")) env.emplace_back(entry);
  }
  env.push_back("TZ=" + zone);
  // The preloaded clock library comes before a sanitizer runtime in the
  // library order, which the sanitizer would otherwise refuse.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Inherited options stay in front of the added one: "detect_leaks=0" becomes
  // "detect_leaks=0:verify_asan_link_order=0".
  env.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                ":verify_asan_link_order=0");

  // The pointers are taken only once `args` and `env` are complete, because a vector that grows
  // moves its strings and would leave earlier pointers dangling.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The two descriptors may be the same one. Standard output and standard error then share a
  // single open file, and what the tool writes lands there in the order of the writes.
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  pid_t pid;
  // The spawnp form looks the program up in PATH, which is why the tests ask OnPath first.
  const int rc = ::posix_spawnp(&pid, "faketime", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // As a wait status, -1 does not count as a normal exit, so the WIFEXITED assertion in the tests
  // also catches a failed start.
  if (rc != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // This is the raw status, not the exit code: an exit with 1 arrives as 256 on Linux, and callers
  // decode it with WEXITSTATUS.
  return status;
}

// One run and everything it must produce. `out` and `err` are compared whole, line feeds included,
// so an empty string demands a silent stream.
struct GoldenCase {
  const char* zone;
  std::vector<std::string> args;
  int exit_status;
  const char* out;
  const char* err;
};

TEST(VarnletBinaryTest, GoldenLinesUnderAFrozenClock) {
  if (!OnPath("faketime")) GTEST_SKIP() << "faketime is not installed";
  const GoldenCase cases[] = {
      {"America/Los_Angeles",
       {"-a", "SIMPLE_OUTPUT", "-b", "7"},
       0,
       R"({"version":"0.0.1","body":"An output message: 7.","timestamp":"2021-06-01T12:00:00-07:00"})"
       "\n",
       ""},
      {"UTC",
       {"-a", "EXIT_WITH_ERROR", "-b", "7"},
       1,
       "",
       R"({"version":"0.0.1","error_details":{"error":"Error","context":"Exiting with error 7."},"timestamp":"2021-06-01T12:00:00Z"})"
       "\n"},
      {"Asia/Kolkata",
       {"-a", "SIMPLE_RESOURCE_OUTPUT", "-b", "0"},
       0,
       R"({"version":"0.0.1","body":"A status message.","resource_body":[{"name":"Resource1","description":"New Resource"}],"timestamp":"2021-06-01T12:00:00+05:30"})"
       "\n",
       ""},
      {"America/Los_Angeles", {"-b", "7"}, 1, "", "Parameter -a required.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + testing::PrintToString(c.args));
    // Fresh sinks for each case keep one run's output out of the next one's comparison. They are
    // read after RunFrozen has waited for the child.
    CaptureSink out, err;
    const int status = RunFrozen(c.zone, c.args, out.fd(), err.fd());
    // Without a normal exit the exit code means nothing, so the test stops here instead of
    // comparing further.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), c.exit_status);
    EXPECT_EQ(out.Contents(), c.out);
    EXPECT_EQ(err.Contents(), c.err);
  }
}

// Passes one pipe as both descriptors, so the comparison covers how the lines of the two streams
// interleave as well as their text.
TEST(VarnletBinaryTest, BothStreamsOnOnePipeKeepTheirOrder) {
  if (!OnPath("faketime")) GTEST_SKIP() << "faketime is not installed";
  CaptureSink both(CaptureSink::Kind::kPipe);
  const int status = RunFrozen("America/Los_Angeles", {"-a", "LONG_OUTPUT_W_RESOURCES", "-b", "4"},
                               both.fd(), both.fd());
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // With 4 as the number, the messages run from 0 to 3: an output line for each, a resource line
  // after 0 and 3, and a status line after 0 and 2. At 0 all three appear, resource before status.
  // The resources are numbered on from the message, 0 to 2 and then 3 to 5, and Resource0 carries
  // no int_data.
  EXPECT_EQ(
      both.Contents(),
      R"({"version":"0.0.1","body":"An output message: 0.","timestamp":"2021-06-01T12:00:00-07:00"}
{"version":"0.0.1","body":"A resource message: 0.","resource_body":[{"name":"Resource0","description":"New Resource"},{"name":"Resource1","description":"New Resource","int_data":1},{"name":"Resource2","description":"New Resource","int_data":2}],"timestamp":"2021-06-01T12:00:00-07:00"}
{"version":"0.0.1","body":"A status message: 0.","timestamp":"2021-06-01T12:00:00-07:00"}
{"version":"0.0.1","body":"An output message: 1.","timestamp":"2021-06-01T12:00:00-07:00"}
{"version":"0.0.1","body":"An output message: 2.","timestamp":"2021-06-01T12:00:00-07:00"}
{"version":"0.0.1","body":"A status message: 2.","timestamp":"2021-06-01T12:00:00-07:00"}
{"version":"0.0.1","body":"An output message: 3.","timestamp":"2021-06-01T12:00:00-07:00"}
{"version":"0.0.1","body":"A resource message: 3.","resource_body":[{"name":"Resource3","description":"New Resource","int_data":3},{"name":"Resource4","description":"New Resource","int_data":4},{"name":"Resource5","description":"New Resource","int_data":5}],"timestamp":"2021-06-01T12:00:00-07:00"}
)");
}

}  // namespace
}  // namespace orchard::tools::varnlet
