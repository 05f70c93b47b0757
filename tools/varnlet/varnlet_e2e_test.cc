// Runs the built tool as a user would and checks standard output, standard
// error and the exit status together.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "orchard/testkit/child.h"

namespace orchard::tools::varnlet {
namespace {

using RunResult = testkit::ChildResult;
using testkit::RunProgram;

const std::string kTool = VARNLET_BINARY;

// Under the frozen clock in Los Angeles, every timestamp is this one.
constexpr const char* kStamp = "2021-06-01T12:00:00-07:00";

RunResult RunTool(std::vector<std::string> args) {
  args.insert(args.begin(), kTool);
  return RunProgram(args);
}

// Under faketime -f, with the clock frozen at 2021-06-01 12:00:00 local time
// in `zone`.
RunResult RunFrozen(std::vector<std::string> args,
                    const std::string& zone = "America/Los_Angeles") {
  std::vector<std::string> argv = {"faketime", "-f", "2021-06-01 12:00:00", kTool};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, {"TZ=" + zone});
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

TEST(VarnletE2eTest, Scenarios) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  const std::string res7 =
      "\"resource_body\":[{\"name\":\"Resource1\",\"description\":\"New "
      "Resource\",\"int_data\":7}],";
  const std::string err7 =
      "\"error_details\":{\"error\":\"Error\",\"context\":\"Exiting with error 7.\"},";
  const std::vector<ScenarioCase> cases = {
      {{"-a", "SIMPLE_OUTPUT", "-b", "7"}, Line("\"body\":\"An output message: 7.\","), "", 0},
      {{"-a", "SIMPLE_RESOURCE_OUTPUT", "-b", "7"},
       Line("\"body\":\"A status message.\"," + res7),
       "",
       0},
      {{"-a", "SIMPLE_STATUS_TO_STDERR", "-b", "7"},
       "",
       Line("\"body\":\"A status message: 7.\","),
       0},
      {{"-a", "MIXED_OUTPUT", "-b", "7"},
       "",
       Line("\"body\":\"A status message: 7.\",") + "Raw Status Message.\n",
       0},
      {{"-a", "UNPARSEABLE", "-b", "7"},
       Line("\"body\":\"An output message: 7.\"," + res7 + err7),
       "",
       0},
      {{"-a", "EXIT_WITH_ERROR", "-b", "7"}, "", Line(err7), 1},
      {{"-a", "EXIT_WITH_WARNING_AND_ERROR", "-b", "7"},
       "",
       Line("\"body\":\"A status message.\",") + Line(err7),
       1},
      {{"-a", "LONG_OUTPUT", "-b", "2"},
       Line("\"body\":\"An output message: 0.\",") + Line("\"body\":\"An output message: 1.\","),
       "",
       0},
      {{"-a", "LONG_OUTPUT_W_ERRORS", "-b", "2"},
       Line("\"body\":\"An output message: 0.\",") + Line("\"body\":\"An output message: 1.\","),
       Line("\"body\":\"A status message: 0.\","),
       0},
      {{"-a", "LONG_OUTPUT_W_RESOURCES", "-b", "1"},
       Line("\"body\":\"An output message: 0.\",") +
           Line("\"body\":\"A resource message: 0.\",\"resource_body\":[{\"name\":\"Resource0\","
                "\"description\":\"New Resource\"},{\"name\":\"Resource1\",\"description\":\"New "
                "Resource\",\"int_data\":1},{\"name\":\"Resource2\",\"description\":\"New "
                "Resource\",\"int_data\":2}],"),
       Line("\"body\":\"A status message: 0.\","),
       0},
      {{"-a", "LONG_OUTPUT", "-b", "-3"}, "", "", 0},
      {{"-a", "simple_output", "-b", "7"}, "", "", 0},
      {{"-a", "SIMPLE_OUTPUT"}, Line("\"body\":\"An output message: 0.\","), "", 0},
      {{"-b", "7"}, "", "Parameter -a required.\n", 1},
      {{"-a", "", "-b", "7"}, "", "Parameter -a required.\n", 1},
  };
  ExpectCases(cases, [](const ScenarioCase& c) { return RunFrozen(c.args); });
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
}  // namespace orchard::tools::varnlet
