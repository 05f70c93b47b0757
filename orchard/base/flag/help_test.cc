#include <gtest/gtest.h>
#include <re2/re2.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/internal/state.h"
#include "orchard/base/flag/testing_support/declare.h"
#include "orchard/base/flag/testing_support/sets.h"
#include "orchard/base/taskstatus/taskstatus.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/io/io.h"
#include "orchard/platform/panic/panic.h"
#include "orchard/testkit/child.h"
#include "orchard/testkit/process.h"

namespace orchard::base::flag {
namespace {

using Peer = internal::FlagSetAccess;

using platform::errors::Error;
using testing_support::DeclareAs;
using testkit::RunInChild;
using Args = std::vector<std::string>;

// Listing lines of the flags below.
constexpr std::string_view kHeader = "Usage of test:\n";
constexpr std::string_view kLineA = "  -a=\"\": string flag\n";
constexpr std::string_view kLineB = "  -b=0: int flag\n";
constexpr std::string_view kLineColour = "  -colour=\"red\": paint in this colour\n";
constexpr std::string_view kLineSyslog = "  -syslog_on_start=true: log the start of the program\n";

std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string all;
  for (std::string_view part : parts) all += part;
  return all;
}

// The engine's own message for a pattern that does not compile.
std::string CompileError(const std::string& pattern) {
  RE2::Options options;
  options.set_log_errors(false);
  return RE2(pattern, options).error();
}

// A set "test" without output of its own (so everything goes to standard
// error) holding: a and b from the main package, syslog_on_start from
// orchard/base/toollog, colour from orchard/base/paint, and a hidden flag
// secret from the main package.
class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_ = NewFlagSet("test", ErrorHandling::kOnErrorReturn);
    DeclareAs("main.init", *set_, NewStringValue("", &a_), "a", "string flag");
    DeclareAs("main.init", *set_, NewIntValue(0, &b_), "b", "int flag");
    DeclareAs("orchard/base/toollog.init", *set_, NewBoolValue(true, &syslog_), "syslog_on_start",
              "log the start of the program");
    DeclareAs("orchard/base/paint.init", *set_, NewStringValue("red", &colour_), "colour",
              "paint in this colour");
    DeclareAs("main.init", *set_, NewStringValue("", &secret_), "secret", "hidden main thing");
    set_->Hide("secret");
  }

  // Parses `args` in a child process, where a help request ends the process.
  testkit::ChildResult ParseInChild(const Args& args) {
    return RunInChild([&] { (void)set_->Parse(args); });
  }

  std::string a_, colour_, secret_;
  std::int64_t b_ = 0;
  bool syslog_ = false;
  std::unique_ptr<FlagSet> set_;
};

TEST_F(HelpTest, PatternsChooseTheFirstFilterThatAcceptsAFlag) {
  struct Case {
    Args args;
    std::string err;
  };
  const std::string no_match = "flag: no flags match help pattern ";
  const Case cases[] = {
      // Without a pattern: the important flags.
      {{"-help"}, Cat({kHeader, kLineA, kLineB})},
      {{"--help"}, Cat({kHeader, kLineA, kLineB})},
      {{"-helpshort"}, Cat({kHeader, kLineA, kLineB})},
      {{"-helpshort=colour"}, Cat({kHeader, kLineA, kLineB})},  // helpshort takes no pattern
      // The name filter.
      {{"-help=syslog"}, Cat({kHeader, kLineSyslog})},
      {{"-help", "colour"}, Cat({kHeader, kLineColour})},
      {{"-help=^[ab]$"}, Cat({kHeader, kLineA, kLineB})},
      // The name filter wins over the import path one.
      {{"-help=^a$|paint"}, Cat({kHeader, kLineA})},
      // The import-path filter.
      {{"-help=paint"}, Cat({kHeader, kLineColour})},
      {{"-help=toollog"}, Cat({kHeader, kLineSyslog})},
      {{"-help=^main$"}, Cat({kHeader, kLineA, kLineB})},
      // The usage filter, Perl syntax.
      {{"-help=program"}, Cat({kHeader, kLineSyslog})},
      {{"-help=(?i)STRING"}, Cat({kHeader, kLineA})},
      {{"-help=\\bint\\b"}, Cat({kHeader, kLineB})},
      // Case matters without (?i).
      {{"-help=STRING"}, no_match + "\"STRING\"\n"},
      // The empty pattern matches every name.
      {{"-help="}, Cat({kHeader, kLineA, kLineB, kLineColour, kLineSyslog})},
      // The next argument is the pattern, whatever it looks like.
      {{"-help", "-a"}, no_match + "\"-a\"\n"},
      {{"-help", "--", "-a"}, no_match + "\"--\"\n"},
      {{"-help=zzz", "-b", "not a number"}, no_match + "\"zzz\"\n"},
      {{"-help=zz\"\\\\q\n"}, no_match + "\"zz\\\"\\\\\\\\q\\n\"\n"},
      // Hidden flags never make a filter the chosen one.
      {{"-help=secret"}, no_match + "\"secret\"\n"},
      {{"-help=hidden"}, no_match + "\"hidden\"\n"},
      // Patterns that do not compile.
      {{"-help=("}, "flag: error in regular expression for -help: " + CompileError("(") + "\n"},
      {{"-help=a{1001}"},
       "flag: error in regular expression for -help: " + CompileError("a{1001}") + "\n"},
      {{"-help=\xff"},
       "flag: error in regular expression for -help: " + CompileError("\xff") + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto child = ParseInChild(c.args);
    EXPECT_EQ(child.status, 2);
    EXPECT_EQ(child.out, "");
    EXPECT_EQ(child.err, c.err);
  }
}

TEST_F(HelpTest, CompileErrorsCarryTheEngineMessage) {
  // Guards the table above against an engine that gives no message at all.
  EXPECT_NE(CompileError("("), "");
  EXPECT_NE(CompileError("a{1001}"), "");
}

// A writer that forwards to standard output, so that a child process shows
// what went to a set's own output apart from standard error.
class StdoutWriter : public platform::io::Writer {
 public:
  Error Write(std::string_view data) override { return platform::io::Stdout().Write(data); }
};

// With an output of its own, the set writes every help message and listing
// there and nothing to standard error.
TEST_F(HelpTest, MessagesAndListingGoToTheSetsOutput) {
  struct Case {
    Args args;
    std::string out;
  };
  const Case cases[] = {
      {{"-help"}, Cat({kHeader, kLineA, kLineB})},
      {{"-help=paint"}, Cat({kHeader, kLineColour})},
      {{"-help=zzz"}, "flag: no flags match help pattern \"zzz\"\n"},
      {{"-help=("}, "flag: error in regular expression for -help: " + CompileError("(") + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto child = RunInChild([&] {
      set_->SetOutput(new StdoutWriter);  // outlives the exit
      (void)set_->Parse(c.args);
    });
    EXPECT_EQ(child.status, 2);
    EXPECT_EQ(child.out, c.out);
    EXPECT_EQ(child.err, "");
  }
}

TEST(HelpNoImportantFlagsTest, ListsEveryVisibleFlagWithoutAFilter) {
  auto child = RunInChild([] {
    auto set = NewFlagSet("lib", ErrorHandling::kOnErrorReturn);
    std::string x, y, h;
    DeclareAs("orchard/base/lib.init", *set, NewStringValue("1", &x), "x", "the x");
    DeclareAs("orchard/base/lib.init", *set, NewStringValue("2", &y), "y", "the y");
    DeclareAs("orchard/base/lib.init", *set, NewStringValue("3", &h), "h", "the h");
    set->Hide("h");
    (void)set->Parse({"-help"});
  });
  EXPECT_EQ(child.status, 2);
  EXPECT_EQ(child.err, "Usage of lib:\n  -x=\"1\": the x\n  -y=\"2\": the y\n");
}

TEST(HelpNoImportantFlagsTest, AUsageTextOfMainIsMatchedByTheDefaultPattern) {
  auto child = RunInChild([] {
    auto set = NewFlagSet("lib", ErrorHandling::kOnErrorReturn);
    std::string x, y;
    DeclareAs("orchard/base/lib.init", *set, NewStringValue("", &x), "x", "main");
    DeclareAs("orchard/base/lib.init", *set, NewStringValue("", &y), "y", "not main");
    Peer::Help(*set, false, "");
  });
  EXPECT_EQ(child.status, 2);
  EXPECT_EQ(child.err, "Usage of lib:\n  -x=\"\": main\n");
}

// The set's own usage operation runs with the chosen filter installed.
TEST_F(HelpTest, OwnUsageRunsWithTheChosenFilter) {
  struct Case {
    Args args;
    std::string listed;
  };
  const Case cases[] = {
      {{"-help"}, Cat({kLineA, kLineB})},
      {{"-help=paint"}, std::string(kLineColour)},
      {{"-help=log"}, std::string(kLineSyslog)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto child = RunInChild([&] {
      set_->SetUsageHook([&] {
        (void)platform::io::Stderr().Write("own usage\n");
        set_->PrintDefaults();
      });
      (void)set_->Parse(c.args);
    });
    EXPECT_EQ(child.status, 2);
    EXPECT_EQ(child.err, "own usage\n" + c.listed);
  }
}

// A usage operation that fails abruptly still ends the request with status
// 2, and without a failure report.
TEST_F(HelpTest, AbruptUsageStillExitsWithTwo) {
  struct Case {
    const char* what;
    void (*fail)();
  };
  const Case cases[] = {
      {"panic", [] { platform::panic::Raise("listing broke"); }},
      {"exception", [] { throw std::runtime_error("listing broke"); }},
      {"non-exception", [] { throw 42; }},
  };
  for (const Case& c : cases) {
    auto child = RunInChild([&] {
      set_->SetUsageHook([&] {
        (void)platform::io::Stderr().Write("partial\n");
        c.fail();
      });
      (void)set_->Parse({"-help"});
    });
    EXPECT_EQ(child.status, 2) << c.what;
    EXPECT_EQ(child.err, "partial\n") << c.what;
  }
}

// Patterns from the command line cannot make the help hang or crash: each
// ends at once, with a listing, the no-match message or a compile error.
TEST_F(HelpTest, HostilePatterns) {
  const std::string patterns[] = {
      "((((((((((a*)*)*)*)*)*)*)*)*)*)*b",
      "(a{1000}){1000}",
      "((a{100}){100}){100}",
      "(((a{1000}){1000}){1000}){1000}",
      "(a*)*$|(x+x+)+y",
      std::string(100000, 'a'),
      std::string(100000, '('),
      std::string(50000, '(') + std::string(50000, ')'),
      [] {
        std::string alternatives;
        for (int i = 0; i < 20000; ++i) alternatives += "(a|b)";
        return alternatives;
      }(),
      std::string(100000, '.') + "*",
  };
  for (const std::string& pattern : patterns) {
    SCOPED_TRACE(pattern.substr(0, 40));
    auto child = ParseInChild({"-help", pattern});
    EXPECT_EQ(child.status, 2);
    EXPECT_EQ(child.out, "");
    bool listing = child.err.starts_with(kHeader);
    bool no_match = child.err.starts_with("flag: no flags match help pattern \"");
    bool compile_error = child.err.starts_with("flag: error in regular expression for -help: ");
    EXPECT_TRUE(listing || no_match || compile_error) << child.err.substr(0, 200);
    EXPECT_TRUE(child.err.ends_with("\n"));
  }
}

TEST_F(HelpTest, HelpFullListsEveryVisibleFlagAndReturnsErrHelp) {
  platform::io::StringWriter out;
  set_->SetOutput(&out);
  Error err = set_->Parse({"-a", "X", "-helpfull", "-b", "bad"});
  EXPECT_EQ(err, ErrHelp());
  EXPECT_EQ(err.Message(), "flag: help requested");
  EXPECT_EQ(out.Str(), Cat({kHeader, kLineA, kLineB, kLineColour, kLineSyslog}));
  EXPECT_EQ(a_, "X");
  EXPECT_EQ(b_, 0);  // arguments after the request are not parsed
  EXPECT_EQ(set_->Args(), (Args{"-b", "bad"}));
}

TEST_F(HelpTest, HelpFullIgnoresAValue) {
  platform::io::StringWriter out;
  set_->SetOutput(&out);
  EXPECT_EQ(set_->Parse({"-helpfull=paint"}), ErrHelp());
  EXPECT_EQ(out.Str(), Cat({kHeader, kLineA, kLineB, kLineColour, kLineSyslog}));
}

// The tool's flags on CommandLine, the program named varnlet, a task-status
// hook that shows what it receives.
class HelpCommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::StartProgramAs({"varnlet"});
    taskstatus::SetHook([](const std::string& status) {
      (void)platform::io::Stderr().Write("status: " + status + "\n");
    });
    DeclareAs("main.init", [] { return String("a", "", "string flag"); });
    DeclareAs("main.init", [] { return Int("b", 0, "int flag"); });
    DeclareAs("orchard/base/toollog.init",
              [] { return Bool("syslog_on_start", true, "log the start of the program"); });
  }

  static constexpr std::string_view kToolUsage =
      "Usage of varnlet:\n"
      "  -a=\"\": string flag\n"
      "  -b=0: int flag\n";
};

TEST_F(HelpCommandLineTest, Requests) {
  struct Case {
    Args args;
    std::string out;
    std::string err;
  };
  const std::string undefok_line =
      "  -undefok=: comma-separated list of flag names that it is OK to specify on the command "
      "line even if the program does not define a flag with that name.  IMPORTANT: flags in "
      "this list that have arguments MUST use the flag=value format\n";
  const std::string undefok_xml =
      "<flag><file>orchard/base/flag</file><name>undefok</name><meaning>comma-separated list of "
      "flag names that it is OK to specify on the command line even if the program does not "
      "define a flag with that name.  IMPORTANT: flags in this list that have arguments MUST "
      "use the flag=value format</meaning><default></default><current>x,y</current>"
      "<type>comma delimited string</type></flag>";
  const Case cases[] = {
      // help and helpshort end the process themselves: no status.
      {{"-help"}, "", std::string(kToolUsage)},
      {{"-helpshort"}, "", std::string(kToolUsage)},
      // The default Usage lists the important flags whatever filter was
      // chosen.
      {{"-help=syslog"}, "", std::string(kToolUsage)},
      {{"-help="}, "", std::string(kToolUsage)},
      {{"-help=zzz"}, "", "flag: no flags match help pattern \"zzz\"\n"},
      {{"-help=("}, "", "flag: error in regular expression for -help: " + CompileError("(") + "\n"},
      // helpfull and helpxml return ErrHelp to the exit-on-error handling.
      {{"-helpfull"},
       "",
       std::string(kToolUsage) + "  -syslog_on_start=true: log the start of the program\n" +
           undefok_line + "status: flag: help requested\n"},
      {{"-a=<&>", "-undefok=x,y", "-helpxml", "-b", "bad"},
       "<AllFlags><program>varnlet</program><usage></usage>"
       "<flag><file>main</file><name>a</name><meaning>string flag</meaning><default></default>"
       "<current>&lt;&amp;&gt;</current><type>string</type></flag>"
       "<flag><file>main</file><name>b</name><meaning>int flag</meaning><default>0</default>"
       "<current>0</current><type>int</type></flag>"
       "<flag><file>orchard/base/toollog</file><name>syslog_on_start</name><meaning>log the "
       "start of the program</meaning><default>true</default><current>true</current>"
       "<type>bool</type></flag>" +
           undefok_xml + "</AllFlags>\n",
       "status: flag: help requested\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto child = RunInChild([&] { (void)CommandLine().Parse(c.args); });
    EXPECT_EQ(child.status, 2);
    EXPECT_EQ(child.out, c.out);
    EXPECT_EQ(child.err, c.err);
  }
}

// The set of the example in the help's documentation: a and b from the main
// package, the program named varnlet.
class HelpXmlTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::StartProgramAs({"varnlet"}); }

  void DeclareAB() {
    DeclareAs("main.init", *set_, NewStringValue("", &a_), "a", "string flag");
    DeclareAs("main.init", *set_, NewIntValue(0, &b_), "b", "int flag");
  }

  std::string a_;
  std::int64_t b_ = 0;
  std::unique_ptr<FlagSet> set_ = NewFlagSet("xml", ErrorHandling::kOnErrorReturn);
};

TEST_F(HelpXmlTest, ExampleLineOnStandardOutput) {
  DeclareAB();
  auto child = RunInChild([&] {
    Error err = set_->Parse({"-a", "SIMPLE_OUTPUT", "-b", "7", "-helpxml"});
    (void)platform::io::Stderr().Write(err == ErrHelp() ? "ErrHelp\n" : "other\n");
  });
  EXPECT_EQ(child.status, testkit::kChildReturned);
  EXPECT_EQ(child.out,
            "<AllFlags><program>varnlet</program><usage></usage><flag><file>main</file><name>a"
            "</name><meaning>string flag</meaning><default></default><current>SIMPLE_OUTPUT"
            "</current><type>string</type></flag><flag><file>main</file><name>b</name><meaning>"
            "int flag</meaning><default>0</default><current>7</current><type>int</type></flag>"
            "</AllFlags>\n");
  EXPECT_EQ(child.err, "ErrHelp\n");
}

TEST_F(HelpXmlTest, EmptySet) {
  auto child = RunInChild([&] { (void)set_->Parse({"-helpxml"}); });
  EXPECT_EQ(child.out, "<AllFlags><program>varnlet</program><usage></usage></AllFlags>\n");
  EXPECT_EQ(child.err, "");
}

TEST_F(HelpXmlTest, SetsOutputWhenItHasOne) {
  DeclareAB();
  platform::io::StringWriter out;
  set_->SetOutput(&out);
  EXPECT_EQ(Peer::HelpXml(*set_), Error());
  EXPECT_TRUE(out.Str().starts_with("<AllFlags><program>varnlet</program>"));
  EXPECT_TRUE(out.Str().ends_with("</flag></AllFlags>\n"));
}

// A value that offers neither a type description nor the boolean answer, as
// an imported flag's value does not offer the first.
class PlainValue : public Value {
 public:
  DynamicValue Get() const override { return {}; }
  Error Set(std::string_view) override { return {}; }
  std::string String() const override { return "plain now"; }
};

TEST_F(HelpXmlTest, EveryKindEscapedHiddenLeftOut) {
  bool on = false;
  std::vector<std::string> list;
  std::string quoted, hidden;
  DeclareAs("main.init", *set_, NewBoolValue(false, &on), "on", "switch <it> on & off");
  DeclareAs("orchard/base/lib.init", *set_, NewStringListValue({"x", "y"}, &list), "list",
            "a list");
  DeclareAs("main.init", *set_, NewStringValue("say \"hi\"", &quoted), "quoted",
            "it's\ttabbed\r\n");
  DeclareAs("main.init", *set_, NewStringValue("", &hidden), "hidden", "not shown");
  set_->Hide("hidden");
  DeclareAs("main.init", *set_, std::make_shared<PlainValue>(), "plain", "no type");
  // A flag without a value object shows its default as the current value.
  auto bare = std::make_shared<Flag>();
  bare->name = "bare";
  bare->def_value = "dflt";
  bare->import_path = "imported";
  Peer::Install(*set_, bare);
  ASSERT_FALSE(set_->Parse({"-on", "-list=\xff,b", "-quoted", "\x01"}));

  platform::io::StringWriter out;
  set_->SetOutput(&out);
  ASSERT_FALSE(Peer::HelpXml(*set_));
  EXPECT_EQ(out.Str(),
            "<AllFlags><program>varnlet</program><usage></usage>"
            "<flag><file>imported</file><name>bare</name><meaning></meaning><default>dflt"
            "</default><current>dflt</current><type></type></flag>"
            "<flag><file>orchard/base/lib</file><name>list</name><meaning>a list</meaning>"
            "<default>x,y</default><current>\xEF\xBF\xBD,b</current>"
            "<type>comma delimited string</type></flag>"
            "<flag><file>main</file><name>on</name><meaning>switch &lt;it&gt; on &amp; off"
            "</meaning><default>false</default><current>true</current><type>bool</type></flag>"
            "<flag><file>main</file><name>plain</name><meaning>no type</meaning><default>plain "
            "now</default><current>plain now</current><type></type></flag>"
            "<flag><file>main</file><name>quoted</name><meaning>it&#39;s&#x9;tabbed&#xD;&#xA;"
            "</meaning><default>say &#34;hi&#34;</default><current>\xEF\xBF\xBD</current>"
            "<type>string</type></flag>"
            "</AllFlags>\n");
}

TEST(HelpXmlProgramTest, ProgramIsTheFirstArgumentAsInvoked) {
  testkit::SetArgs({"./bin/<tool> & co", "-x"});
  auto set = NewFlagSet("named differently", ErrorHandling::kOnErrorReturn);
  platform::io::StringWriter out;
  set->SetOutput(&out);
  ASSERT_FALSE(Peer::HelpXml(*set));
  EXPECT_EQ(out.Str(),
            "<AllFlags><program>./bin/&lt;tool&gt; &amp; co</program><usage></usage>"
            "</AllFlags>\n");
}

}  // namespace
}  // namespace orchard::base::flag
