/*
 * Runs argument lists through a flag set's Parse, and through the package-level Parse over
 * CommandLine, then checks the error, the text written, the values stored and the arguments left
 * over. Cases that exit or panic run in RunInChild, where the test reads an exit status and
 * captured streams in place of an Error. Stored values, the record of flags set and the package
 * state outlive one Parse call, so tables rebuild the set, build a local one, reset by hand or use
 * a child. Expected usage text is spelled out in full, so it must change together with the flags
 * declared in the fixtures.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/internal/state.h"
#include "orchard/base/flag_testing/catch_exit.h"
#include "orchard/base/flag/testing_support/declare.h"
#include "orchard/base/flag/testing_support/sets.h"
#include "orchard/base/taskstatus/taskstatus.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/io/io.h"
#include "orchard/platform/stdflag/stdflag.h"
#include "orchard/testkit/child.h"

namespace orchard::base::flag {
namespace {

using Peer = internal::FlagSetAccess;

using platform::errors::Error;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::DeclareAs;
using testkit::RunInChild;
using Args = std::vector<std::string>;

// A value that refuses every text, with the error "refused TEXT"; boolean
// or not as asked.
class RefusingValue : public Value {
 public:
  explicit RefusingValue(bool is_bool) : is_bool_(is_bool) {}
  DynamicValue Get() const override { return {}; }
  Error Set(std::string_view text) override {
    return platform::errors::New("refused " + std::string(text));
  }
  // Usage prints this as the default, which gives the bare "-r=:" and "-s=:" in the expected text;
  // a string flag's empty default shows as two quotes instead.
  std::string String() const override { return ""; }
  // Decides how Parse reads the flag: with true, a lone -r means the text "true" and -nor means
  // "false"; with false, the flag takes the next argument and has no negated form.
  bool IsBoolFlag() const override { return is_bool_; }

 private:
  bool is_bool_;
};

// A set like the tool's: a and b from the main package, syslog_on_start
// from a library, writing into out.
class ParseTest : public ::testing::Test {
 protected:
  // Also called again by table tests, for a fresh set for each case.
  void SetUp() override {
    // The writer collects across cases, so without this a second failing case would be compared
    // against two messages and two usages.
    out_.Clear();
    // Returning errors keeps a failing Parse inside the test process; tests that need an exit
    // change the handling or build their own set.
    set_ = NewFlagSet("test", ErrorHandling::kOnErrorReturn);
    set_->SetOutput(&out_);
    // Creating the value also stores its default in the bound variable. The tables count on that:
    // a_ goes back to "" here after a case that left "X" in it.
    DeclareAs("main.init", *set_, NewStringValue("", &a_), "a", "string flag");
    DeclareAs("main.init", *set_, NewIntValue(0, &b_), "b", "int flag");
    // The default is true while syslog_ itself starts as false, so an empty command line that
    // yields true shows the default was stored, and the negated form has something to change.
    DeclareAs("orchard/base/toollog.init", *set_, NewBoolValue(true, &syslog_), "syslog_on_start",
              "log the start");
  }

  // What the set writes after every failure: its default usage.
  static constexpr std::string_view kUsage =
      "Usage of test:\n"
      "  -a=\"\": string flag\n"
      "  -b=0: int flag\n"
      "  -syslog_on_start=true: log the start\n";

  std::string a_;
  std::int64_t b_ = 0;
  bool syslog_ = false;
  platform::io::StringWriter out_;
  // Declared last so that it is destroyed first, before the writer and the variables it holds
  // pointers to.
  std::unique_ptr<FlagSet> set_;
};

// Flags end at the first argument that is not one. A "--" there is dropped, so "-a X -- -b 7"
// leaves -b and 7 and b stays 0, while "-", "" and "file" stay at the front of what is left. Only
// the first "--" is dropped; a second one is an ordinary argument.
TEST_F(ParseTest, AcceptedCommandLines) {
  struct Case {
    Args args;
    std::string a;
    std::int64_t b;
    bool syslog;
    Args rest;
  };
  // A non-boolean flag without "=" takes the next argument whatever it looks like: "-a -b" stores
  // "-b" and "-a --" stores "--". A boolean flag does not, so "-syslog_on_start false" leaves the
  // value true and "false" as an argument. The negated form stores false even with "=true"
  // attached. The text is split at the first "=", so "-a=x=y" gives "x=y", and a repeated flag
  // keeps its last value.
  const Case cases[] = {
      {{}, "", 0, true, {}},
      {{"-a", "X", "--", "-b", "7"}, "X", 0, true, {"-b", "7"}},
      {{"--"}, "", 0, true, {}},
      {{"-a", "X", "--", "--"}, "X", 0, true, {"--"}},
      {{"-"}, "", 0, true, {"-"}},
      {{"-a", "X", "-", "-b", "7"}, "X", 0, true, {"-", "-b", "7"}},
      {{""}, "", 0, true, {""}},
      {{"file", "-a", "X"}, "", 0, true, {"file", "-a", "X"}},
      {{"-a", "X"}, "X", 0, true, {}},
      {{"-a=X"}, "X", 0, true, {}},
      {{"--a=X"}, "X", 0, true, {}},
      {{"--a", "X"}, "X", 0, true, {}},
      {{"-a="}, "", 0, true, {}},
      {{"-a=x=y"}, "x=y", 0, true, {}},
      {{"-a", "-b"}, "-b", 0, true, {}},
      {{"-a", "--"}, "--", 0, true, {}},
      {{"-a", "1", "-a", "2"}, "2", 0, true, {}},
      {{"-b", "-5"}, "", -5, true, {}},
      {{"-b=0x10", "rest"}, "", 16, true, {"rest"}},
      {{"-syslog_on_start", "false"}, "", 0, true, {"false"}},
      {{"-syslog_on_start=false"}, "", 0, false, {}},
      {{"--syslog_on_start=0"}, "", 0, false, {}},
      {{"-nosyslog_on_start"}, "", 0, false, {}},
      {{"-nosyslog_on_start=true"}, "", 0, false, {}},
      {{"--nosyslog_on_start", "x"}, "", 0, false, {"x"}},
      {{"-nosyslog_on_start", "-syslog_on_start"}, "", 0, true, {}},
  };
  for (const Case& c : cases) {
    // Needed before each Parse, since values carry over: the case "-b=0x10" leaves 16 in b_, and
    // the next one expects 0.
    SetUp();
    Error err = set_->Parse(c.args);
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_FALSE(err) << err.Message();
    EXPECT_EQ(a_, c.a);
    EXPECT_EQ(b_, c.b);
    EXPECT_EQ(syslog_, c.syslog);
    EXPECT_EQ(set_->Args(), c.rest);
    EXPECT_TRUE(set_->Parsed());
    EXPECT_EQ(out_.Str(), "");
  }
}

// Each failure: the message and the usage on the set's output, the error
// returned, parsing stopped at the failing argument.
TEST_F(ParseTest, FailuresReportTheMessageAndUsage) {
  struct Case {
    Args args;
    std::string message;
    // What Args() holds after the failure. A badly formed argument stays at the front, but a flag
    // whose value is missing or refused has already been taken, along with that value: "-b x -a Y"
    // leaves only -a and Y.
    Args rest;
  };
  // Undefined flags do not stop the parse. Their names are gathered, without values and with one
  // dash, and reported when the flags end: "-x --y=1 -z v" reports -x -y -z and leaves v. Names
  // are case-sensitive, so -HELP is merely undefined, and -noa is reported whole because a is not
  // boolean. The two spaces after "for" in the boolean messages are part of the expected text.
  const Case cases[] = {
      {{"---a"}, "bad flag syntax: ---a", {"---a"}},
      {{"-=a"}, "bad flag syntax: -=a", {"-=a"}},
      {{"---a\nb"}, "bad flag syntax: -\"--a\\nb\"", {"---a\nb"}},
      {{"--=a", "-a", "X"}, "bad flag syntax: --=a", {"--=a", "-a", "X"}},
      {{"-="}, "bad flag syntax: -=", {"-="}},
      {{"-a"}, "flag needs an argument: -a", {}},
      {{"-a", "X", "-b"}, "flag needs an argument: -b", {}},
      {{"-b", "x", "-a", "Y"},
       "invalid value \"x\" for flag -b: strconv.ParseInt: parsing \"x\": invalid syntax",
       {"-a", "Y"}},
      {{"--b=99999999999999999999"},
       "invalid value \"99999999999999999999\" for flag -b: strconv.ParseInt: parsing "
       "\"99999999999999999999\": value out of range",
       {}},
      {{"-b="},
       "invalid value \"\" for flag -b: strconv.ParseInt: parsing \"\": invalid syntax",
       {}},
      {{"-syslog_on_start=maybe", "rest"},
       "invalid boolean value \"maybe\" for  -syslog_on_start: strconv.ParseBool: parsing "
       "\"maybe\": invalid syntax",
       {"rest"}},
      {{"-syslog_on_start="},
       "invalid boolean value \"\" for  -syslog_on_start: strconv.ParseBool: parsing \"\": "
       "invalid syntax",
       {}},
      {{"-x", "-a", "X"}, "flags provided but not defined: -x", {}},
      {{"-x", "-x"}, "flags provided but not defined: -x -x", {}},
      {{"-x", "--y=1", "-z", "v"}, "flags provided but not defined: -x -y -z", {"v"}},
      {{"-noa"}, "flags provided but not defined: -noa", {}},
      {{"-no"}, "flags provided but not defined: -no", {}},
      {{"-nob=1"}, "flags provided but not defined: -nob", {}},
      {{"-HELP"}, "flags provided but not defined: -HELP", {}},
      {{"-Help", "-helpXML"}, "flags provided but not defined: -Help -helpXML", {}},
      // Undefined names met before a failing argument are not reported.
      {{"-x", "-a"}, "flag needs an argument: -a", {}},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Error err = set_->Parse(c.args);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Message(), c.message);
    // Usage shows defaults, not current values: after "-a X -b" it still prints -a="" although a_
    // holds "X".
    EXPECT_EQ(out_.Str(), c.message + "\n" + std::string(kUsage));
    EXPECT_EQ(set_->Args(), c.rest);
  }
}

// A failure does not undo earlier arguments. Here -b and "bad" are both taken before the parse
// stops, so the second -a is never applied and a_ keeps "X".
TEST_F(ParseTest, ArgumentsBeforeAFailureKeepTheirValues) {
  EXPECT_TRUE(set_->Parse({"-a", "X", "-nosyslog_on_start", "-b", "bad", "-a", "Y"}));
  EXPECT_EQ(a_, "X");
  EXPECT_FALSE(syslog_);
  EXPECT_EQ(b_, 0);  // a refused integer text stores 0
  EXPECT_THAT(set_->Args(), ElementsAre("-a", "Y"));
}

// A refused value, whatever the form: each failure quotes the value the
// flag refused and the error of the value's Set.
TEST(ParseRefusedValueTest, Messages) {
  struct Case {
    Args args;
    std::string message;
  };
  // A lone boolean flag has its own wording, "invalid boolean flag r", because no value was
  // written. The negated form hands Set the text "false" even for "-nor=true", so the message
  // quotes "false" and not what was typed.
  const Case cases[] = {
      {{"-r"}, "invalid boolean flag r: refused true"},
      {{"-r=yes"}, "invalid boolean value \"yes\" for  -r: refused yes"},
      {{"-r=a\"b\\"}, "invalid boolean value \"a\\\"b\\\\\" for  -r: refused a\"b\\"},
      {{"-nor"}, "invalid boolean value \"false\" for  -r: refused false"},
      {{"-nor=true"}, "invalid boolean value \"false\" for  -r: refused false"},
      {{"-s", "v"}, "invalid value \"v\" for flag -s: refused v"},
      {{"-s=\n"}, "invalid value \"\\n\" for flag -s: refused \n"},
      // Only boolean flags have a negated form.
      {{"-nos"}, "flags provided but not defined: -nos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto set = NewFlagSet("refusing", ErrorHandling::kOnErrorReturn);
    platform::io::StringWriter out;
    set->SetOutput(&out);
    DeclareAs("main.init", *set, std::make_shared<RefusingValue>(true), "r", "refusing bool");
    DeclareAs("main.init", *set, std::make_shared<RefusingValue>(false), "s", "refusing text");
    Error err = set->Parse(c.args);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Message(), c.message);
    EXPECT_EQ(out.Str(),
              c.message + "\nUsage of refusing:\n  -r=: refusing bool\n  -s=: refusing text\n");
    // A flag counts as set only once its value accepts the text, so a refusal leaves no record.
    EXPECT_TRUE(Peer::Actual(*set).empty());
  }
}

TEST_F(ParseTest, ActualHoldsTheFlagsSetUnderTheirNames) {
  // The undefined -x makes this parse fail, yet the two flags before it are stored and recorded.
  ASSERT_FALSE(set_->Parse({"-a", "X", "-nosyslog_on_start", "-x"}).Message().empty());
  ASSERT_EQ(Peer::Actual(*set_).size(), 2u);
  EXPECT_EQ(set_->LookupActual("a"), set_->Lookup("a"));
  // The negated argument is recorded under the declared name, not as nosyslog_on_start.
  EXPECT_EQ(set_->LookupActual("syslog_on_start"), set_->Lookup("syslog_on_start"));
  EXPECT_THAT(Peer::Undefineds(*set_), ElementsAre("x"));
  std::vector<std::string> visited;
  set_->Visit([&](const Flag& flag) { visited.push_back(flag.name); });
  // Command-line order and name order agree for these two flags, so this does not tell which of
  // them Visit follows.
  EXPECT_THAT(visited, ElementsAre("a", "syslog_on_start"));

  // A later parse keeps what the earlier one stored and starts a new list of
  // undefined names.
  out_.Clear();
  // Runs on the same set without SetUp: b joins the two flags already recorded, which makes three,
  // and a_ still holds "X".
  EXPECT_FALSE(set_->Parse({"-b", "3"}));
  EXPECT_EQ(Peer::Actual(*set_).size(), 3u);
  EXPECT_THAT(Peer::Undefineds(*set_), IsEmpty());
  EXPECT_EQ(a_, "X");
  EXPECT_EQ(b_, 3);
}

TEST_F(ParseTest, NoActualBeforeAFlagIsSet) {
  EXPECT_FALSE(set_->Parse({"rest"}));
  EXPECT_TRUE(Peer::Actual(*set_).empty());
}

// A declared flag always wins over the request names and the negated form.
TEST(ParseDeclaredRequestNameTest, DeclaredFlagIsSetInstead) {
  auto set = NewFlagSet("declared", ErrorHandling::kOnErrorReturn);
  platform::io::StringWriter out;
  set->SetOutput(&out);
  bool help = false, helpshort = false, only_check = false, nofoo = false, foo = true;
  std::string helpxml, helpfull;
  DeclareAs("main.init", *set, NewBoolValue(false, &help), "help", "");
  DeclareAs("main.init", *set, NewBoolValue(false, &helpshort), "helpshort", "");
  DeclareAs("main.init", *set, NewStringValue("", &helpxml), "helpxml", "");
  DeclareAs("main.init", *set, NewStringValue("", &helpfull), "helpfull", "");
  DeclareAs("main.init", *set, NewBoolValue(false, &only_check), "only_check_args", "");
  DeclareAs("main.init", *set, NewBoolValue(false, &nofoo), "nofoo", "");
  DeclareAs("main.init", *set, NewBoolValue(true, &foo), "foo", "");
  EXPECT_FALSE(set->Parse(
      {"-help", "-helpshort", "-helpxml", "x", "-helpfull=y", "-only_check_args", "-nofoo"}));
  EXPECT_TRUE(help);
  EXPECT_TRUE(helpshort);
  EXPECT_EQ(helpxml, "x");
  EXPECT_EQ(helpfull, "y");
  EXPECT_TRUE(only_check);
  EXPECT_TRUE(nofoo);
  EXPECT_TRUE(foo);
  // The argument went to the set's own flag and not to the package-wide switch. The switch
  // outlives a set, so this check needs it to be off beforehand; the tests here that turn it on do
  // so in a child.
  EXPECT_FALSE(internal::PackageState().only_check_args);
  EXPECT_EQ(out.Str(), "");
}

// The set's error handling decides what a failure does after the message
// and the usage are out.
TEST(ParseErrorHandlingTest, ExitAndPanic) {
  struct Case {
    ErrorHandling handling;
    std::string tail;  // after the message and the usage on standard error
  };
  const Case cases[] = {
      {ErrorHandling::kOnErrorExit, "status: flag needs an argument: -a\n"},
      {ErrorHandling::kOnErrorPanic, "panic: flag needs an argument: -a\n"},
  };
  for (const Case& c : cases) {
    // No output is set on this set, so the message and usage go to the child's standard error,
    // ahead of the tail.
    auto child = RunInChild([&c] {
      // The hook makes the reported status visible. The "status:" line is expected only for
      // kOnErrorExit; with kOnErrorPanic the exact comparison of standard error shows that the
      // hook did not run.
      taskstatus::SetHook([](const std::string& status) {
        (void)platform::io::Stderr().Write("status: " + status + "\n");
      });
      std::string a;
      auto set = NewFlagSet("handled", c.handling);
      DeclareAs("main.init", *set, NewStringValue("", &a), "a", "string flag");
      (void)set->Parse({"-a"});
    });
    EXPECT_EQ(child.status, 2) << static_cast<int>(c.handling);
    EXPECT_EQ(child.out, "");
    EXPECT_EQ(child.err,
              "flag needs an argument: -a\nUsage of handled:\n  -a=\"\": string flag\n" + c.tail);
  }
}

// The switch acts after the whole command line has parsed. Its own value does not matter, so
// "=false" also ends with 0, but a failure comes first: "-only_check_args -zz" reports the
// undefined flag and exits with 2.
TEST_F(ParseTest, OnlyCheckArgsEndsASuccessfulParseWithStatusZero) {
  struct Case {
    Args args;
    int status;
    std::string err;
  };
  // The "--" case expects kChildReturned, the status of a child whose body ran to its end, since
  // nothing there ended the process.
  const Case cases[] = {
      {{"-only_check_args", "-a", "X"}, 0, ""},
      {{"-a", "X", "--only_check_args"}, 0, ""},
      {{"-only_check_args=false"}, 0, ""},
      // Only an argument parsed as a flag turns the switch on.
      {{"--", "-only_check_args"}, testkit::kChildReturned, ""},
      {{"-only_check_args", "-zz"},
       2,
       "flags provided but not defined: -zz\n" + std::string(kUsage)},
      {{"-only_check_args", "-b", "x"},
       2,
       "invalid value \"x\" for flag -b: strconv.ParseInt: parsing \"x\": invalid syntax\n" +
           std::string(kUsage)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto child = RunInChild([&] {
      // Sends the set's output back to standard error, where the parent can read it; text written
      // to out_ inside the child would not reach the parent.
      set_->SetOutput(nullptr);
      // SetUp built the set to return errors. Without this change a failing case would run on to
      // the end of the body instead of exiting with 2.
      Peer::SetErrorHandling(*set_, ErrorHandling::kOnErrorExit);
      (void)set_->Parse(c.args);
    });
    EXPECT_EQ(child.status, c.status);
    EXPECT_EQ(child.out, "");
    EXPECT_EQ(child.err, c.err);
  }
}

// A help request that does not end the process (an exit that unwinds, as
// the testing component's CatchExit and the fuzz targets make it) leaves
// only the arguments not yet taken.
TEST_F(ParseTest, ArgumentsLeftAreATailWhenAHelpRequestLeavesTheParse) {
  // The request is taken before the exit unwinds: "-help=a" is gone from Args(), "-a X" has been
  // applied, and "rest" and "-b" remain untouched.
  const std::optional<int> status =
      flag_testing::CatchExit([&] { (void)set_->Parse({"-a", "X", "-help=a", "rest", "-b"}); });
  EXPECT_EQ(status, 2);
  EXPECT_EQ(a_, "X");
  EXPECT_EQ(set_->Args(), (Args{"rest", "-b"}));
}

TEST_F(ParseTest, OnlyCheckArgsStaysOnForLaterParses) {
  auto child = RunInChild([&] {
    // Starts from a known state, so that the first parse is what turns the switch on.
    internal::PackageState().only_check_args = false;
    auto first = NewFlagSet("first", ErrorHandling::kOnErrorReturn);
    // Keeps the first parse's message and usage off the child's standard error. That parse fails
    // on -x and its set returns errors, so the body goes on to set_, a different set, whose
    // success then ends the process: the switch belongs to the package, not to one set.
    first->SetOutput(&out_);
    (void)first->Parse({"-only_check_args", "-x"});  // fails: no exit
    (void)platform::io::Stdout().Write("after first\n");
    (void)set_->Parse({"-a", "X"});  // succeeds: exits with 0
    (void)platform::io::Stdout().Write("not reached\n");
  });
  EXPECT_EQ(child.status, 0);
  EXPECT_EQ(child.out, "after first\n");
}

// CommandLine with the tool's flags, the program named varnlet.
class ParseCommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A test body may call this again to replace the argument list; the flags declared below stay
    // in place, and a_ and b_ still point at their values.
    testing_support::StartProgramAs({"varnlet"});
    // DeclareAs passes on what the callable returns, here the pointer to the flag's stored value.
    a_ = DeclareAs("main.init", [] { return String("a", "", "string flag"); });
    b_ = DeclareAs("main.init", [] { return Int("b", 0, "int flag"); });
  }

  std::string* a_ = nullptr;
  std::int64_t* b_ = nullptr;
};

TEST_F(ParseCommandLineTest, UndefokDeclaredByTheLibrary) {
  // The fixture does not declare this flag, yet Lookup finds it. The usage texts expected for
  // varnlet list only a and b, so undefok is absent from them.
  const Flag* undefok = CommandLine().Lookup("undefok");
  ASSERT_NE(undefok, nullptr);
  EXPECT_EQ(undefok->import_path, "orchard/base/flag");
  EXPECT_FALSE(undefok->important);
  EXPECT_EQ(undefok->def_value, "");
  EXPECT_EQ(undefok->usage,
            "comma-separated list of flag names that it is OK to specify on the command line "
            "even if the program does not define a flag with that name.  IMPORTANT: flags in "
            "this list that have arguments MUST use the flag=value format");
  EXPECT_EQ(undefok->usage.size(), 220u);
  // Parse tests reach the tolerated names through this pointer, so it must be set before any
  // parse; the list starts empty.
  ASSERT_NE(internal::PackageState().undef_ok, nullptr);
  EXPECT_THAT(*internal::PackageState().undef_ok, IsEmpty());
}

// Undefined names are checked against the list once the flags have ended, so -undefok may come
// before or after the flag it excuses. An entry also covers its negated form: "x" excuses -nox.
TEST_F(ParseCommandLineTest, UndefokToleratesNamedUndefinedFlags) {
  struct Case {
    Args args;
    std::string a;
    Args rest;
  };
  const Case cases[] = {
      {{"-x=1", "-undefok=x"}, "", {}},
      {{"-undefok=x", "-x=1"}, "", {}},
      {{"-nox", "-undefok=x"}, "", {}},
      {{"-undefok=x,y", "-x", "-y", "-a", "A"}, "A", {}},
      {{"-undefok", "x", "-x"}, "", {}},
      {{"-undefok=y", "-undefok=x", "-x"}, "", {}},
      // The tolerated flag does not take the next argument: 5 ends the flags.
      {{"-undefok=x", "-x", "5", "-a", "X"}, "", {"5", "-a", "X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // All rows share CommandLine in this process, so state is put back by hand. Without the reset
    // of a, the "A" stored by the fourth row would still be there when the fifth expects "".
    internal::PackageState().undef_ok->clear();
    *a_ = "";
    EXPECT_FALSE(CommandLine().Parse(c.args));
    EXPECT_EQ(*a_, c.a);
    EXPECT_EQ(CommandLine().Args(), c.rest);
  }
}

TEST_F(ParseCommandLineTest, UndefokToleratesOnlyTheNamesItHolds) {
  struct Case {
    Args args;
    std::string pieces;
  };
  // Entries match whole names, case included, so "x" excuses neither -X nor -xx, and an empty list
  // excuses nothing. In the last row -x and -nox are both covered by "x", which leaves only " -z"
  // to report.
  const Case cases[] = {
      {{"-undefok=y", "-x"}, " -x"},
      {{"-undefok=x", "-undefok=y", "-x"}, " -x"},  // the later list replaces the earlier
      {{"-undefok=nox", "-x"}, " -x"},              // "no" + entry, not entry without "no"
      {{"-undefok=x", "-X", "-xx"}, " -X -xx"},
      {{"-undefok=", "-x"}, " -x"},
      {{"-x", "-undefok=x", "-z", "-nox"}, " -z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // A failure on CommandLine exits with 2, so each row needs its own child.
    auto child = RunInChild([&] { (void)CommandLine().Parse(c.args); });
    EXPECT_EQ(child.status, 2);
    EXPECT_EQ(child.out, "");
    EXPECT_EQ(child.err, "flags provided but not defined:" + c.pieces +
                             "\nUsage of varnlet:\n  -a=\"\": string flag\n  -b=0: int flag\n");
  }
}

TEST_F(ParseCommandLineTest, OnlyCheckArgs) {
  struct Case {
    Args args;
    int status;
    std::string err;
  };
  // Tolerated undefined flags count as success, so the -x row ends with 0, while -zz is on no list
  // and fails with 2.
  const Case cases[] = {
      {{"-only_check_args", "-a", "X"}, 0, ""},
      {{"-only_check_args=false"}, 0, ""},
      {{"-only_check_args", "-x", "-undefok=x"}, 0, ""},
      {{"-only_check_args", "-zz"},
       2,
       "flags provided but not defined: -zz\nUsage of varnlet:\n  -a=\"\": string flag\n"
       "  -b=0: int flag\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto child = RunInChild([&] { (void)CommandLine().Parse(c.args); });
    EXPECT_EQ(child.status, c.status);
    EXPECT_EQ(child.out, "");
    EXPECT_EQ(child.err, c.err);
  }
}

TEST_F(ParseCommandLineTest, PackageParseReadsTheArgumentsAfterTheProgramPath) {
  // Replaces the list given in SetUp. Parse skips the first element, the program path, and "rest"
  // ends the flags, so b is 7 and the later "-b 8" is left unread.
  testing_support::StartProgramAs({"varnlet", "-a", "X", "-b", "7", "rest", "-b", "8"});
  Parse();
  EXPECT_EQ(*a_, "X");
  EXPECT_EQ(*b_, 7);
  EXPECT_THAT(CommandLine().Args(), ElementsAre("rest", "-b", "8"));
  EXPECT_TRUE(CommandLine().Parsed());
  // The package keeps its own mark besides the one on CommandLine.
  EXPECT_TRUE(internal::PackageState().parsed);
}

TEST_F(ParseCommandLineTest, PackageParseWithOnlyTheProgramPath) {
  Parse();
  EXPECT_EQ(*a_, "");
  EXPECT_TRUE(CommandLine().Parsed());
  EXPECT_THAT(CommandLine().Args(), IsEmpty());
}

TEST_F(ParseCommandLineTest, PackageParseTwicePanics) {
  auto child = RunInChild([] {
    // Succeeds, as the argument list holds only the program path. The line written after it shows
    // that the panic comes from the second call.
    Parse();
    (void)platform::io::Stdout().Write("first parse done\n");
    Parse();
  });
  EXPECT_EQ(child.status, 2);
  EXPECT_EQ(child.out, "first parse done\n");
  EXPECT_EQ(child.err,
            "panic: flag.Parse called multiple times (only grove.Init should call flag.Parse)\n");
}

TEST_F(ParseCommandLineTest, PackageParseFailureExitsWithTwo) {
  // Set in the parent before the child starts; -b is the last argument and so has no value to
  // take.
  testing_support::StartProgramAs({"varnlet", "-b"});
  auto child = RunInChild([] { Parse(); });
  EXPECT_EQ(child.status, 2);
  EXPECT_EQ(child.err,
            "flag needs an argument: -b\nUsage of varnlet:\n  -a=\"\": string flag\n"
            "  -b=0: int flag\n");
}

TEST_F(ParseCommandLineTest, PackageParseImportsThePlatformFlags) {
  // These are declared with the platform's flags, not on CommandLine, and before Parse, which is
  // what brings them over.
  bool* verbose = platform::stdflag::Bool("verbose", false, "talk more");
  std::string* where = platform::stdflag::String("where", "here", "a place");
  ASSERT_FALSE(platform::stdflag::Parsed());
  testing_support::StartProgramAs({"varnlet", "-verbose", "-where=there", "-a", "X"});
  Parse();
  // Parse also marks the platform's own flags as parsed, and the values arrive through the
  // pointers the platform returned.
  EXPECT_TRUE(platform::stdflag::Parsed());
  EXPECT_TRUE(*verbose);
  EXPECT_EQ(*where, "there");
  EXPECT_EQ(*a_, "X");

  const Flag* imported = CommandLine().Lookup("where");
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(imported->import_path, "imported");
  EXPECT_EQ(imported->usage, "a place");
  EXPECT_EQ(imported->def_value, "here");
  EXPECT_FALSE(imported->important);
  EXPECT_FALSE(imported->hidden);
  EXPECT_EQ(TypeDescriptionOf(imported), std::nullopt);
  // The imported flag keeps its boolean nature, which is why "-verbose" above did not take
  // "-where=there" as its value.
  EXPECT_TRUE(IsBoolean(CommandLine().Lookup("verbose")));
  EXPECT_TRUE(internal::PackageState().import_done);
  EXPECT_EQ(internal::PackageState().imported, nullptr);
}

TEST_F(ParseCommandLineTest, PlatformFlagNamedLikeADeclaredFlagIsARedefinition) {
  // Declaring the same name on the platform side raises no error yet; the clash appears when Parse
  // imports it.
  platform::stdflag::String("a", "", "clash");
  auto child = RunInChild([] { Parse(); });
  EXPECT_EQ(child.status, 2);
  const std::string text =
      "varnlet flag redefined: a first defined at: \"main\" redefined at: \"imported\"";
  // The text is expected twice, once on a line of its own and once as the panic message.
  EXPECT_EQ(child.err, text + "\npanic: " + text + "\n");
}

}  // namespace
}  // namespace orchard::base::flag
