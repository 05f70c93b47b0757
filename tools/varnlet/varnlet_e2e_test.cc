// Runs the built tool as a user would and checks standard output, standard
// error and the exit status together.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "orchard/testkit/child.h"
#include "orchard/testkit/temp.h"
#include "tools/varnlet/testing_support/goldens.h"

namespace tools::varnlet {

namespace {

namespace testkit = orchard::testkit;
using testing_support::GoldenCase;
using testing_support::GoldenText;
using testing_support::ReadGoldens;

using RunResult = testkit::ChildResult;
using testkit::RunProgram;

const std::string kTool = VARNLET_BINARY;

// Under the frozen clock in Los Angeles, every timestamp is this one.
constexpr const char* kStamp = "2021-06-01T12:00:00-07:00";

// The environment entry that names the transcript of the golden REPLAY
// cases.
const std::string kScriptEntry =
    "VARNLET_SCRIPT=" + testing_support::GoldenScript(VARNLET_GOLDENS);

RunResult RunTool(std::vector<std::string> args) {
  args.insert(args.begin(), kTool);
  return RunProgram(args);
}

// Under faketime -f, with the clock frozen at 2021-06-01 12:00:00 local time
// in `zone`.
// RunProgram of `argv` with `env` and `input` on standard input.
RunResult RunWithInput(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& input) {
  const int in = testkit::OpenInputFile(input);
  if (in < 0) {
    ADD_FAILURE() << "no file for the input";
    return {};
  }
  RunResult r = RunProgram(argv, env, /*combined=*/false, in);
  ::close(in);
  return r;
}

RunResult RunFrozen(std::vector<std::string> args,
                    const std::string& zone = "America/Los_Angeles",
                    const std::string& input = "") {
  std::vector<std::string> argv = {"faketime", "-f", "2021-06-01 12:00:00", kTool};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunWithInput(argv, {"TZ=" + zone, kScriptEntry}, input);
}

// With the clock fixed from the environment at 2021-06-01 12:00:00 in Los
// Angeles, and `input` on standard input.
RunResult RunFixed(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), kTool);
  return RunWithInput(
      args, {"TZ=America/Los_Angeles", std::string("VARNLET_TIME=") + kStamp, kScriptEntry},
      input);
}

std::string Line(const std::string& members) {
  return "{\"version\":\"0.0.1\"," + members + "\"timestamp\":\"" + kStamp + "\"}\n";
}

std::string Usage(bool full) {
  std::string text = "Usage of " + kTool + ":\n  -a=\"\": string flag\n  -b=0: int flag\n";
  if (full) {
    text +=
        "  -syslog_on_start=true: syslog() on program start-up.  We collect these logs to "
        "identify used (vs obsolete) binaries\n"
        "  -undefok=: comma-separated list of flag names that it is OK to specify on the "
        "command line even if the program does not define a flag with that name.  IMPORTANT: "
        "flags in this list that have arguments MUST use the flag=value format\n";
  }
  return text;
}

bool HaveFaketime() {
  return RunProgram({"faketime", "-f", "2021-06-01 12:00:00", "true"}).status == 0;
}

struct ScenarioCase {
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status;
  std::string input = {};  // standard input
};

// Runs every case with `run` and checks its three results together.
template <typename RunCase>
void ExpectCases(const std::vector<ScenarioCase>& cases, RunCase run) {
  for (const ScenarioCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    RunResult r = run(c);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
  }
}

// The golden cases as ScenarioCases, with the timestamps of the fixed clock;
// without the ones that end by a signal when `signals` is false.
std::vector<ScenarioCase> GoldenCases(bool signals) {
  std::vector<ScenarioCase> cases;
  for (const GoldenCase& golden : ReadGoldens(VARNLET_GOLDENS)) {
    if (golden.signal != 0 && !signals) continue;
    cases.push_back({.args = golden.args,
                     .out = GoldenText(golden, 1, kStamp),
                     .err = GoldenText(golden, 2, kStamp),
                     .status = golden.signal != 0 ? 128 + golden.signal : golden.exit_status,
                     .input = golden.input});
  }
  return cases;
}

// Every golden case, run as a user would with the clock fixed from the
// environment.
TEST(VarnletE2eTest, Scenarios) {
  ExpectCases(GoldenCases(/*signals=*/true),
              [](const ScenarioCase& c) { return RunFixed(c.args, c.input); });
}

// The time-faking library gives the same bytes as the fixed clock. (It
// reports a child's death by a signal as its own exit status 1, so those
// cases are left out.)
TEST(VarnletE2eTest, FaketimeWritesWhatTheFixedClockWrites) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  ExpectCases(GoldenCases(/*signals=*/false),
              [](const ScenarioCase& c) {
                return RunFrozen(c.args, "America/Los_Angeles", c.input);
              });
}

// VARNLET_TIME fixes every timestamp at its instant, shown in the local
// zone; empty, it leaves the clock running; a value that does not parse
// ends the run before anything else is written, a help request included.
TEST(VarnletE2eTest, ClockFixedFromTheEnvironment) {
  const std::vector<std::string> args = {kTool, "-nosyslog_on_start", "-a", "SIMPLE_OUTPUT", "-b",
                                         "7"};
  const std::string body = "{\"version\":\"0.0.1\",\"body\":\"An output message: 7.\",";
  const struct {
    const char* zone;
    const char* value;
    const char* stamp;
  } fixed[] = {
      {"America/Los_Angeles", "1622574000", "2021-06-01T12:00:00-07:00"},
      {"America/Los_Angeles", "2021-06-01T19:00:00Z", "2021-06-01T12:00:00-07:00"},
      {"UTC", "2021-06-01T12:00:00-07:00", "2021-06-01T19:00:00Z"},
      {"Asia/Kolkata", "2021-06-01T12:00:00.9Z", "2021-06-01T17:30:00+05:30"},
      {"UTC", "0", "1970-01-01T00:00:00Z"},
  };
  for (const auto& c : fixed) {
    RunResult r =
        RunProgram(args, {std::string("TZ=") + c.zone, std::string("VARNLET_TIME=") + c.value});
    EXPECT_EQ(r.out, body + "\"timestamp\":\"" + c.stamp + "\"}\n") << c.value;
    EXPECT_EQ(r.status, 0);
  }

  RunResult running = RunProgram(args, {"VARNLET_TIME="});
  EXPECT_TRUE(running.out.starts_with(body)) << running.out;
  EXPECT_EQ(running.status, 0);

  const std::string refused =
      "varnlet: VARNLET_TIME=\"2021-06-01\" is neither an RFC 3339 date-time "
      "(2021-06-01T12:00:00-07:00) nor whole seconds since the epoch (1622574000)\n";
  for (const std::vector<std::string>& argv :
       {args, std::vector<std::string>{kTool, "-help"}, std::vector<std::string>{kTool}}) {
    RunResult r = RunProgram(argv, {"VARNLET_TIME=2021-06-01"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, refused);
    EXPECT_EQ(r.status, 2);
  }
}

TEST(VarnletE2eTest, TimestampsFollowTheLocalZone) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  struct ZoneCase {
    std::string zone;
    std::string stamp;
  };
  const std::vector<ZoneCase> cases = {{"UTC", "2021-06-01T12:00:00Z"},
                                       {"Asia/Kolkata", "2021-06-01T12:00:00+05:30"},
                                       {"America/St_Johns", "2021-06-01T12:00:00-02:30"}};
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(c.zone);
    RunResult r = RunFrozen({"-a", "EXIT_WITH_ERROR", "-b", "-7"}, c.zone);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "{\"version\":\"0.0.1\",\"error_details\":{\"error\":\"Error\",\"context\":"
              "\"Exiting with error -7.\"},\"timestamp\":\"" +
                  c.stamp + "\"}\n");
    EXPECT_EQ(r.status, 1);
  }
}

TEST(VarnletE2eTest, CommandLineErrorsAndRequests) {
  const std::string help_xml =
      "<AllFlags><program>" + kTool +
      "</program><usage></usage>"
      "<flag><file>main</file><name>a</name><meaning>string flag</meaning><default></default>"
      "<current>SIMPLE_OUTPUT</current><type>string</type></flag>"
      "<flag><file>main</file><name>b</name><meaning>int flag</meaning><default>0</default>"
      "<current>7</current><type>int</type></flag>"
      "<flag><file>orchard/base/toollog</file><name>syslog_on_start</name><meaning>syslog() on "
      "program start-up.  We collect these logs to identify used (vs obsolete) "
      "binaries</meaning><default>true</default><current>true</current><type>bool</type></flag>"
      "<flag><file>orchard/base/flag</file><name>undefok</name><meaning>comma-separated list of "
      "flag names that it is OK to specify on the command line even if the program does not "
      "define a flag with that name.  IMPORTANT: flags in this list that have arguments MUST "
      "use the flag=value format</meaning><default></default><current></current><type>comma "
      "delimited string</type></flag></AllFlags>\n";
  const std::vector<ScenarioCase> cases = {
      {{"-a", "SIMPLE_OUTPUT", "-b", "word"},
       "",
       "invalid value \"word\" for flag -b: strconv.ParseInt: parsing \"word\": invalid syntax\n" +
           Usage(false),
       2},
      {{"-a", "SIMPLE_OUTPUT", "-zz"},
       "",
       "flags provided but not defined: -zz\n" + Usage(false),
       2},
      {{"-help"}, "", Usage(false), 2},
      {{"-help=syslog"}, "", Usage(false), 2},
      {{"-help=zzz"}, "", "flag: no flags match help pattern \"zzz\"\n", 2},
      {{"-helpshort"}, "", Usage(false), 2},
      {{"-helpfull"}, "", Usage(true), 2},
      {{"-a", "SIMPLE_OUTPUT", "-b", "7", "-helpxml"}, help_xml, "", 2},
      {{"-only_check_args", "-a", "SIMPLE_OUTPUT"}, "", "", 0},
      {{"-only_check_args", "-zz"}, "", "flags provided but not defined: -zz\n" + Usage(false), 2},
      {{"-a", "UNKNOWN", "-undefok=zz", "-zz"}, "", "", 0},
      {{"-a", "SIMPLE_OUTPUT", "-HELP"},
       "",
       "flags provided but not defined: -HELP\n" + Usage(false),
       2},
  };
  ExpectCases(cases, [](const ScenarioCase& c) { return RunTool(c.args); });
}

TEST(VarnletE2eTest, HelpWithABadPatternPrintsTheEngineError) {
  RunResult r = RunTool({"-help=("});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("flag: error in regular expression for -help: ", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_EQ(r.status, 2);
}

TEST(VarnletE2eTest, FlagsEndAtDoubleDash) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  RunResult r = RunFrozen({"-nosyslog_on_start", "-a", "SIMPLE_OUTPUT", "--", "-b", "7"});
  EXPECT_EQ(r.out, Line("\"body\":\"An output message: 0.\","));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// With no launch marker, the launch logger works on its own thread while the
// entry returns. Ending the process must not run library destructors (here
// the preloaded clock library's) under that thread's feet.
TEST(VarnletE2eTest, EndsCleanlyWhileTheLauncherLoggerWorks) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  const std::string marker =
      "/tmp/initgrove_syslog_dir." + std::to_string(::getuid()) + "/__tools_varnlet:varnlet";
  for (int i = 0; i < 3; ++i) {
    ::unlink(marker.c_str());
    RunResult r = RunFrozen({"-a", "SIMPLE_OUTPUT", "-b", "7"});
    EXPECT_EQ(r.out, Line("\"body\":\"An output message: 7.\","));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

TEST(VarnletE2eTest, StdoutAndStderrKeepTheirOrderInOneFile) {
  RunResult r =
      RunProgram({kTool, "-a", "LONG_OUTPUT_W_ERRORS", "-b", "4"}, {}, /*combined=*/true);
  std::vector<std::string> bodies;
  for (std::size_t pos = 0; (pos = r.out.find("\"body\":\"", pos)) != std::string::npos;) {
    pos += 8;
    bodies.push_back(r.out.substr(pos, r.out.find('"', pos) - pos));
  }
  EXPECT_EQ(bodies, (std::vector<std::string>{"An output message: 0.", "A status message: 0.",
                                              "An output message: 1.", "An output message: 2.",
                                              "A status message: 2.", "An output message: 3."}));
}

}  // namespace
}  // namespace tools::varnlet
