/*
 * Compares the exact text that flag sets write for single flags, listings, usage and parse errors,
 * and the order in which it comes out. The ListingTest cases use a set of their own that writes
 * into a string. The CommandLineTest cases use the process-wide set and capture standard error
 * apart from that set's output, so text sent to the wrong one of the two shows. PrintFlag, Errorf,
 * HandleError and the set's print filter are reached through Peer. Paths that end the process run
 * as death tests, which match the child's whole standard error.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/internal/state.h"
#include "orchard/base/flag/testing_support/declare.h"
#include "orchard/base/flag/testing_support/sets.h"
#include "orchard/base/taskstatus/taskstatus.h"
#include "orchard/platform/io/io.h"
#include "orchard/platform/process/process.h"
#include "orchard/testkit/process.h"

namespace orchard::base::flag {
namespace {

using Peer = internal::FlagSetAccess;

using testing_support::CaptureStderr;
using testing_support::CommandLineTest;
using testing_support::DeclareAs;
using testing_support::FakeValue;
using testing_support::PanicText;

// A set writing into a string, holding flags of every kind.
class ListingTest : public ::testing::Test {
 protected:
  // With kOnErrorReturn, HandleError hands the error back; a test that wants a panic or an exit
  // switches the mode through Peer first.
  ListingTest() : set_(NewFlagSet("tool", ErrorHandling::kOnErrorReturn)) {
    set_->SetOutput(&out_);
  }

  // The tool's four flags: a and b from main, the others from libraries.
  void DeclareToolFlags() {
    // The first argument matters to the filters: the two flags from main.init are the ones an
    // important-only listing can show, and "orchard/base/flag.init" gives -undefok the import path
    // that a later case selects by.
    DeclareAs("main.init", *set_, NewStringValue("", &a_), "a", "string flag");
    DeclareAs("main.init", *set_, NewIntValue(0, &b_), "b", "int flag");
    // The factory stores true over the member's initial false, so the recorded default is true.
    DeclareAs("orchard/base/toollog.init", *set_, NewBoolValue(true, &syslog_), "syslog_on_start",
              "log the start");
    DeclareAs("orchard/base/flag.init", *set_, NewStringListValue({}, &undefok_), "undefok",
              "tolerated names");
  }

  // -a shows "" because the text kind quotes its default; -undefok shows nothing after the "="
  // because an empty list formats as an empty text and is not quoted.
  static constexpr const char* kToolLines =
      "  -a=\"\": string flag\n"
      "  -b=0: int flag\n"
      "  -syslog_on_start=true: log the start\n"
      "  -undefok=: tolerated names\n";

  // The flags' values point at these variables and the set writes to out_, owning neither. Members
  // are destroyed in reverse order, so set_ must stay last to go first.
  std::string a_;
  std::int64_t b_ = 0;
  bool syslog_ = false;
  std::vector<std::string> undefok_;
  platform::io::StringWriter out_;
  std::unique_ptr<FlagSet> set_;
};

// Text defaults are quoted with escapes; every other kind, lists and
// imported flags included, shows its default as it is.
TEST_F(ListingTest, PrintFlagLines) {
  std::string text;
  std::int64_t number = 0;
  bool boolean = false;
  std::vector<std::string> list;
  struct Case {
    // def reads the member `value`, not the parameter, which has been moved from by then. Members
    // are initialised in declaration order, so `value` must stay declared before `def`.
    Case(std::shared_ptr<Value> v, const char* l)
        : value(std::move(v)), def(value->String()), line(l) {}
    std::shared_ptr<Value> value;
    std::string def;  // taken now: cases of one kind share a variable
    const char* line;
  };
  // Elements are built in order, so the first case records its empty default before the second
  // stores its own text into the same variable. The list case prints a raw line break in the
  // middle of its line, and the fake value's quotes are part of its own text, not added by the
  // listing.
  const Case cases[] = {
      {NewStringValue("", &text), "  -f=\"\": usage text\n"},
      {NewStringValue("q\"b\\s\nt\x01", &text), "  -f=\"q\\\"b\\\\s\\nt\\x01\": usage text\n"},
      {NewStringValue("h\xc3\xa9 ho", &text), "  -f=\"h\xc3\xa9 ho\": usage text\n"},
      {NewIntValue(-1, &number), "  -f=-1: usage text\n"},
      {NewBoolValue(false, &boolean), "  -f=false: usage text\n"},
      {NewStringListValue({}, &list), "  -f=: usage text\n"},
      {NewStringListValue({"x\"y", "z\n"}, &list), "  -f=x\"y,z\n: usage text\n"},
      {std::make_shared<FakeValue>("\"q\""), "  -f=\"q\": usage text\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Built by hand, not declared in the set: PrintFlag takes everything from the flag it is
    // given. No requirement or check is set, so nothing follows the usage text.
    Flag flag;
    flag.name = "f";
    flag.usage = "usage text";
    flag.value = c.value;
    flag.def_value = c.def;
    out_.Clear();
    Peer::PrintFlag(*set_, flag);
    EXPECT_EQ(out_.Str(), c.line);
  }
}

TEST_F(ListingTest, ListingShowsTheDefaultNotTheCurrentValue) {
  DeclareToolFlags();
  // An Error tests true when there is one, so ASSERT_FALSE means the text was accepted. Setting
  // the value directly changes the variable but not def_value, so -b must still list as 0, not 7.
  ASSERT_FALSE(set_->Lookup("b")->value->Set("7"));
  ASSERT_FALSE(set_->Lookup("a")->value->Set("X"));
  set_->PrintDefaults();
  EXPECT_EQ(out_.Str(), kToolLines);
}

TEST_F(ListingTest, PrintDefaultsSkipsHiddenAndFilteredFlags) {
  set_->PrintDefaults();
  EXPECT_EQ(out_.Str(), "");  // an empty set lists nothing

  DeclareToolFlags();
  set_->Hide("syslog_on_start");
  set_->PrintDefaults();
  EXPECT_EQ(out_.Str(),
            "  -a=\"\": string flag\n"
            "  -b=0: int flag\n"
            "  -undefok=: tolerated names\n");

  out_.Clear();
  // The set's filter adds to hiding and does not replace it: -syslog_on_start stays out from the
  // Hide above, and -a now goes too.
  Peer::SetPrintFilter(*set_, [](const Flag& flag) { return flag.name != "a"; });
  set_->PrintDefaults();
  EXPECT_EQ(out_.Str(),
            "  -b=0: int flag\n"
            "  -undefok=: tolerated names\n");
}

TEST_F(ListingTest, PrintDefaultsFilteredIgnoresTheSetsFilter) {
  DeclareToolFlags();
  set_->Hide("b");
  // Refuses every flag, so if PrintDefaultsFiltered consulted it, all the listings below would be
  // empty.
  Peer::SetPrintFilter(*set_, [](const Flag&) { return false; });
  struct Case {
    const char* what;
    PrintFilter filter;
    const char* listing;
  };
  // -b is hidden, so it is absent even where the filter accepts everything. A null filter falls
  // back to the important flags, -a and -b, which leaves only -a.
  const Case cases[] = {
      {"no filter: the important flags", nullptr, "  -a=\"\": string flag\n"},
      {"accepts all but hidden", [](const Flag&) { return true; },
       "  -a=\"\": string flag\n"
       "  -syslog_on_start=true: log the start\n"
       "  -undefok=: tolerated names\n"},
      {"accepts nothing", [](const Flag&) { return false; }, ""},
      {"by import path", [](const Flag& f) { return f.import_path == "orchard/base/flag"; },
       "  -undefok=: tolerated names\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    out_.Clear();
    set_->PrintDefaultsFiltered(c.filter);
    EXPECT_EQ(out_.Str(), c.listing);
  }
}

TEST_F(ListingTest, UsageOfAnotherSet) {
  DeclareToolFlags();
  // Without a hook: the header with the set's name, then PrintDefaults,
  // which honours the set's filter.
  Peer::SetPrintFilter(*set_, [](const Flag& flag) { return flag.name != "b"; });
  // This set is not CommandLine and has no hook yet, so PrintUsage ends in DefaultUsage.
  set_->PrintUsage();
  EXPECT_EQ(out_.Str(),
            "Usage of tool:\n"
            "  -a=\"\": string flag\n"
            "  -syslog_on_start=true: log the start\n"
            "  -undefok=: tolerated names\n");

  out_.Clear();
  int calls = 0;
  // A hook replaces the whole usage, header included, so the output stays empty unless the hook
  // writes to it.
  set_->SetUsageHook([&] { ++calls; });
  set_->PrintUsage();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(out_.Str(), "");
}

TEST_F(ListingTest, ErrorfWritesTheErrorThenTheUsage) {
  DeclareToolFlags();
  // The hook writes to the set's own output, which makes its place after the error line visible in
  // one string.
  set_->SetUsageHook([this] { (void)out_.Write("USAGE\n"); });
  platform::errors::Error err = Peer::Errorf(*set_, "flag needs an argument: -a");
  EXPECT_EQ(err.Message(), "flag needs an argument: -a");
  EXPECT_EQ(out_.Str(), "flag needs an argument: -a\nUSAGE\n");

  out_.Clear();
  // An empty hook brings back DefaultUsage, so the header and listing follow the error line.
  set_->SetUsageHook(nullptr);
  (void)Peer::Errorf(*set_, "bad flag syntax: ---a");
  EXPECT_EQ(out_.Str(), std::string("bad flag syntax: ---a\nUsage of tool:\n") + kToolLines);
}

TEST_F(ListingTest, HandleErrorReturnsOrPanics) {
  platform::errors::Error err = platform::errors::New("invalid value \"x\" for flag -b: bad");
  EXPECT_TRUE(Peer::HandleError(*set_, err) == err);  // the very error

  // In this mode the error's message itself becomes the panic text.
  Peer::SetErrorHandling(*set_, ErrorHandling::kOnErrorPanic);
  EXPECT_EQ(PanicText([&] { (void)Peer::HandleError(*set_, err); }), err.Message());

  // Neither number matches a case of the switch in HandleError, so control reaches the panic after
  // it.
  for (int handling : {3, -1}) {
    // Past the constructor's check, as a value converted from an integer.
    Peer::SetErrorHandling(*set_, static_cast<ErrorHandling>(handling));
    EXPECT_EQ(PanicText([&] { (void)Peer::HandleError(*set_, err); }),
              "unknown value of FlagSet.errorHandling");
  }
  // HandleError writes nothing to the set's output in these modes; the error line and the usage
  // come from Errorf.
  EXPECT_EQ(out_.Str(), "");
}

// Writes a line on standard error from the task-status hook, so that its
// place among the other writes shows.
void ShowTaskStatus() {
  // Called inside EXPECT_EXIT statements, so the hook is installed in the child process and not in
  // the test runner.
  taskstatus::SetHook([](const std::string& status) {
    (void)platform::io::Stderr().Write("status: " + status + "\n");
  });
}

TEST_F(ListingTest, ExitOnErrorSetEndsWithStatusTwoAfterTheHook) {
  DeclareToolFlags();
  // Without a writer the set's output goes to standard error, the stream the death test matches;
  // text left in out_ would be lost with the child.
  set_->SetOutput(nullptr);
  Peer::SetErrorHandling(*set_, ErrorHandling::kOnErrorExit);
  // Errorf is an argument of HandleError and so runs first: its error line and usage come before
  // the status line, which HandleError triggers just before it exits.
  EXPECT_EXIT(
      {
        ShowTaskStatus();
        (void)Peer::HandleError(*set_, Peer::Errorf(*set_, "flags provided but not defined: -x"));
      },
      ::testing::ExitedWithCode(2),
      std::string("^flags provided but not defined: -x\nUsage of tool:\n") + kToolLines +
          "status: flags provided but not defined: -x\n$");
}

// The default Usage of CommandLine: header on standard error, important
// flags on CommandLine's output, whatever filter the set holds.
TEST_F(CommandLineTest, DefaultUsage) {
  DeclareAs("main.init", [] { return String("a", "", "string flag"); });
  DeclareAs("main.init", [] { return Int("b", 0, "int flag"); });
  DeclareAs("orchard/base/toollog.init", [] { return Bool("syslog_on_start", true, "log"); });
  // Accepts everything, so -syslog_on_start would be listed if the default usage asked this
  // filter.
  Peer::SetPrintFilter(CommandLine(), [](const Flag&) { return true; });
  std::string header = CaptureStderr([] { CommandLine().PrintUsage(); });
  // Taken off again so that it does not stay on the process-wide set.
  Peer::SetPrintFilter(CommandLine(), nullptr);
  EXPECT_EQ(header, "Usage of " + platform::process::Args()[0] + ":\n");
  EXPECT_EQ(out_.Str(), "  -a=\"\": string flag\n  -b=0: int flag\n");

  out_.Clear();
  // The listing function alone writes no header, so standard error stays empty.
  EXPECT_EQ(CaptureStderr([] { PrintDefaultsFiltered(nullptr); }), "");
  EXPECT_EQ(out_.Str(), "  -a=\"\": string flag\n  -b=0: int flag\n");
}

TEST_F(CommandLineTest, ReplacedUsage) {
  int calls = 0;
  SetCommandLineUsage([&] { ++calls; });
  std::string written = CaptureStderr([] { CommandLine().PrintUsage(); });
  // The replacement refers to the local `calls`, so it must be removed before the test returns.
  SetCommandLineUsage(nullptr);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(written, "");
  EXPECT_EQ(out_.Str(), "");
}

// DefaultUsage of CommandLine lists every flag that is not hidden, under a
// header with the set's name, all on the set's output.
TEST_F(CommandLineTest, DefaultUsageOfCommandLineListsEveryFlag) {
  DeclareAs("main.init", [] { return String("a", "", "string flag"); });
  DeclareAs("main.init", [] { return Int("b", 0, "int flag"); });
  DeclareAs("orchard/base/toollog.init", [] { return Bool("syslog_on_start", true, "log"); });
  DeclareAs("main.init", [] { return Bool("secret", false, "hidden"); });
  CommandLine().Hide("secret");
  // This body does not declare -undefok, yet CommandLine holds it. Its usage text is read from the
  // flag, so the expected listing follows any rewording.
  const Flag* undefok = CommandLine().Lookup("undefok");
  ASSERT_NE(undefok, nullptr);
  EXPECT_EQ(CaptureStderr([] { DefaultUsage(CommandLine()); }), "");
  EXPECT_EQ(out_.Str(), "Usage of " + CommandLine().Name() +
                            ":\n"
                            "  -a=\"\": string flag\n"
                            "  -b=0: int flag\n"
                            "  -syslog_on_start=true: log\n"
                            "  -undefok=: " +
                            undefok->usage + "\n");
}

// The order on a parse error of CommandLine: error line, header, listing,
// task-status hook, exit 2. The child starts afresh, so the program path
// and CommandLine's flags are the test's own.
TEST(CommandLineDeathTest, ParseErrorWritesInOrderThenExitsWithTwo) {
  // The "threadsafe" style runs the test binary again for the child instead of only forking, which
  // gives the fresh start.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The arguments are set before anything is declared or printed, so the header names "prog". No
  // output is set, so header and listing both land on standard error. -syslog_on_start is declared
  // but not expected, since only important flags are listed.
  EXPECT_EXIT(
      {
        testkit::SetArgs({"prog", "-x"});
        DeclareAs("main.init", [] { return String("a", "", "string flag"); });
        DeclareAs("main.init", [] { return Int("b", 0, "int flag"); });
        DeclareAs("orchard/base/toollog.init",
                    [] { return Bool("syslog_on_start", true, "log"); });
        ShowTaskStatus();
        FlagSet& set = CommandLine();
        (void)Peer::HandleError(set, Peer::Errorf(set, "flags provided but not defined: -x"));
      },
      ::testing::ExitedWithCode(2),
      "^flags provided but not defined: -x\n"
      "Usage of prog:\n"
      "  -a=\"\": string flag\n"
      "  -b=0: int flag\n"
      "status: flags provided but not defined: -x\n$");
}

}  // namespace
}  // namespace orchard::base::flag
