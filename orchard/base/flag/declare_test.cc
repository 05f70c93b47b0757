#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/internal/never_parsed.h"
#include "orchard/base/flag_testing/flag_saver.h"
#include "orchard/base/flag/testing_support/declare.h"
#include "orchard/base/flag/testing_support/sets.h"
#include "orchard/platform/callstack/callstack.h"
#include "orchard/platform/io/io.h"

namespace orchard::base::flag {
namespace {

using testing_support::CommandLineTest;
using testing_support::DeclareAs;
using testing_support::FakeValue;
using testing_support::PanicText;

// The flag's import path is that of the code that called the declaration,
// whatever form its frame's name has; only "main" makes a flag important.
TEST_F(CommandLineTest, DeclarationRecordsTheCallersImportPath) {
  struct Case {
    const char* caller;  // name of the frame that calls String
    const char* import_path;
    bool important;
  };
  const Case cases[] = {
      {"main.init", "main", true},
      {"main.main", "main", true},
      {"main.init.0", "main", true},
      {"main.registerFlags", "main", true},
      {"orchard/base/toollog.init", "orchard/base/toollog", false},
      {"orchard/base/grove.Init.func1", "orchard/base/grove.Init", false},
      {"mainly.init", "mainly", false},
      {"main/sub.init", "main/sub", false},
      {"__go_init_main", "main", true},
      {"orchard_tools_test_bin.main", "orchard/tools/test/bin", false},
      {"orchard..z2fbase..z2ftoollog.init", "orchard/base/toollog", false},
      {"nodot", "???", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caller);
    std::string name("f");
    name += std::to_string(n++);
    DeclareAs(c.caller, [&] { return String(name, "", "usage"); });
    const Flag* flag = CommandLine().Lookup(name);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->import_path, c.import_path);
    EXPECT_EQ(flag->important, c.important);
  }
}

// Code that names no frames (a program's own files) is known by the package
// its file's build gives: "main" unless the build says otherwise, as for
// this test's own file. A frame that exists wins over the file's package.
TEST_F(CommandLineTest, DeclarationWithoutFramesUsesTheFilesPackage) {
  String("no_frame", "", "usage");
  Int("lib_file", 0, "usage", DeclaringPackage("orchard/base/lib"));
  DeclareAs("orchard/base/toollog.init",
              [] { return Bool("framed", false, "usage", DeclaringPackage("elsewhere")); });
  std::unique_ptr<FlagSet> set = NewFlagSet("own", ErrorHandling::kOnErrorReturn);
  bool own = false;
  set->DeclareFlag(NewBoolValue(false, &own), "own_set", "usage");
  struct Case {
    const FlagSet& set;
    const char* name;
    const char* import_path;
  };
  const Case cases[] = {
      {CommandLine(), "no_frame", "main"},
      {CommandLine(), "lib_file", "orchard/base/lib"},
      {CommandLine(), "framed", "orchard/base/toollog"},
      {*set, "own_set", "main"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Flag* flag = c.set.Lookup(c.name);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->import_path, c.import_path);
    EXPECT_EQ(flag->important, std::string(c.import_path) == "main");
  }
  EXPECT_EQ(out_.Str(), "");
}

// A frame without a name leaves the package unknown: the flag is kept under
// "???", and a line says that help requests will not list it.
TEST_F(CommandLineTest, DeclarationWithAnUnidentifiedCallerIsReported) {
  {
    platform::callstack::Frame unknown(platform::callstack::Frame::Unidentified{});
    String("unknown_frame", "", "usage");
  }
  const Flag* flag = CommandLine().Lookup("unknown_frame");
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->import_path, "???");
  EXPECT_FALSE(flag->important);
  EXPECT_EQ(out_.Str(),
            "flag -unknown_frame: cannot tell which package declared it; help requests will not "
            "list it\n");
}

// Each package-level declaration counts its own frame, so every kind
// attributes the flag to its caller; the variable starts at the default and
// DefValue is the value's text at declaration.
TEST_F(CommandLineTest, EachKindRecordsDefaultAndCaller) {
  struct Case {
    const char* name;
    std::function<bool()> declare;  // declares `name`; true when the variable holds the default
    const char* def_value;
  };
  const Case cases[] = {
      {"bool_true", [] { return *Bool("bool_true", true, "u") == true; }, "true"},
      {"bool_false", [] { return *Bool("bool_false", false, "u") == false; }, "false"},
      {"int_neg", [] { return *Int("int_neg", -1, "u") == -1; }, "-1"},
      {"int_zero", [] { return *Int("int_zero", 0, "u") == 0; }, "0"},
      {"int_min", [] { return *Int("int_min", INT64_MIN, "u") == INT64_MIN; },
       "-9223372036854775808"},
      {"text", [] { return *String("text", "x \"y\"", "u") == "x \"y\""; }, "x \"y\""},
      {"text_empty", [] { return String("text_empty", "", "u")->empty(); }, ""},
      {"list_empty", [] { return StringList("list_empty", {}, "u")->empty(); }, ""},
      {"list_xy",
       [] {
         return *StringList("list_xy", {"x", "y"}, "u") == std::vector<std::string>{"x", "y"};
       },
       "x,y"},
      {"list_one_empty",
       [] { return *StringList("list_one_empty", {""}, "u") == std::vector<std::string>{""}; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(DeclareAs("main.init", c.declare));
    const Flag* flag = CommandLine().Lookup(c.name);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->name, c.name);
    EXPECT_EQ(flag->usage, "u");
    EXPECT_EQ(flag->def_value, c.def_value);
    EXPECT_EQ(flag->value->String(), c.def_value);
    EXPECT_EQ(flag->import_path, "main");
    EXPECT_TRUE(flag->important);
    EXPECT_FALSE(flag->hidden);
  }
  EXPECT_EQ(out_.Str(), "");
}

// DefValue is taken once: setting the variable later does not change it.
TEST_F(CommandLineTest, DefValueIsTakenAtDeclaration) {
  std::int64_t* b = DeclareAs("main.init", [] { return Int("b", 0, "int flag"); });
  const Flag* flag = CommandLine().Lookup("b");
  ASSERT_NE(flag, nullptr);
  ASSERT_FALSE(flag->value->Set("7"));
  EXPECT_EQ(*b, 7);
  EXPECT_EQ(flag->def_value, "0");
}

// A second declaration of a name in CommandLine is allowed only when the
// pair (name, import path of the NEW declarer) is replaceable.
TEST_F(CommandLineTest, RedeclarationFollowsTheReplaceableTable) {
  constexpr const char* kMain = "main.init";
  constexpr const char* kToollog = "orchard/base/toollog.init";
  constexpr const char* kCloseout = "orchard/ledgerworks/jobs/closeout.init";
  struct Case {
    const char* first;
    const char* second;
    const char* name;
    const char* refusal;  // after the set's name and a blank; nullptr: replaced
  };
  const Case cases[] = {
      {kToollog, kMain, "v", nullptr},
      {kMain, kMain, "v", nullptr},
      {kToollog, kMain, "version", nullptr},
      {kToollog, kCloseout, "version", nullptr},
      {kCloseout, kCloseout, "version", nullptr},
      {kMain, kToollog, "v",
       "flag redefined: v first defined at: \"main\" redefined at: \"orchard/base/toollog\""},
      {kToollog, kCloseout, "v",
       "flag redefined: v first defined at: \"orchard/base/toollog\" redefined at: "
       "\"orchard/ledgerworks/jobs/closeout\""},
      {kCloseout, kToollog, "version",
       "flag redefined: version first defined at: \"orchard/ledgerworks/jobs/closeout\" "
       "redefined at: \"orchard/base/toollog\""},
      {kToollog, kToollog, "v",
       "flag redefined: v first defined at: \"orchard/base/toollog\" redefined at: "
       "\"orchard/base/toollog\""},
      {kMain, kMain, "a", "flag redefined: a first defined at: \"main\" redefined at: \"main\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.second + " declare " + c.name);
    TearDown();
    SetUp();
    std::string* first = DeclareAs(c.first, [&] { return String(c.name, "first", "u1"); });
    std::string* second = nullptr;
    std::string panic = PanicText(
        [&] { second = DeclareAs(c.second, [&] { return String(c.name, "second", "u2"); }); });
    const Flag* flag = CommandLine().Lookup(c.name);
    ASSERT_NE(flag, nullptr);
    if (c.refusal == nullptr) {
      EXPECT_EQ(panic, "<no panic>");
      EXPECT_EQ(out_.Str(), "");
      EXPECT_EQ(flag->def_value, "second");
      EXPECT_EQ(flag->usage, "u2");
      // Only the new flag is reachable: the old variable keeps its default.
      ASSERT_FALSE(flag->value->Set("parsed"));
      EXPECT_EQ(*second, "parsed");
      EXPECT_EQ(*first, "first");
      // Its declarer still owns the replaced variable, as a package's global would.
      static auto* const kReplaced = new std::vector<std::string*>();
      kReplaced->push_back(first);
    } else {
      std::string text = CommandLine().Name() + " " + c.refusal;
      EXPECT_EQ(panic, text);
      EXPECT_EQ(out_.Str(), text + "\n");
      EXPECT_EQ(second, nullptr);
      EXPECT_EQ(flag->def_value, "first");
      EXPECT_EQ(flag->usage, "u1");
    }
  }
}

// Sets other than CommandLine know no replaceable names; import paths are
// quoted with escapes in the message.
TEST(InstallTest, OtherSetsRefuseEveryRedefinition) {
  std::unique_ptr<FlagSet> set = NewFlagSet("other", ErrorHandling::kOnErrorReturn);
  platform::io::StringWriter out;
  set->SetOutput(&out);
  DeclareAs("main.init", *set, std::make_shared<FakeValue>("first"), "v", "");
  std::string panic = PanicText(
      [&] { DeclareAs("main.init", *set, std::make_shared<FakeValue>("second"), "v", ""); });
  EXPECT_EQ(panic, "other flag redefined: v first defined at: \"main\" redefined at: \"main\"");
  EXPECT_EQ(out.Str(), panic + "\n");
  EXPECT_EQ(set->Lookup("v")->def_value, "first");

  out.Clear();
  panic = PanicText([&] {
    DeclareAs("we\"ird\\path\n.init", *set, std::make_shared<FakeValue>(""), "v", "");
  });
  EXPECT_EQ(panic,
            "other flag redefined: v first defined at: \"main\" redefined at: "
            "\"we\\\"ird\\\\path\\n\"");
  EXPECT_EQ(out.Str(), panic + "\n");
}

TEST(InstallTest, DeclaringEntersTheFlagButDoesNotSetIt) {
  std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
  EXPECT_EQ(set->Lookup("x"), nullptr);
  DeclareAs("orchard/base/lib.init", *set, std::make_shared<FakeValue>(""), "x", "");
  ASSERT_NE(set->Lookup("x"), nullptr);
  EXPECT_EQ(set->Lookup("x")->import_path, "orchard/base/lib");
  EXPECT_EQ(set->LookupActual("x"), nullptr);
}

// DeclareFlag on a set of one's own: the import path is still that of the
// frame two below DeclareFlag, where a package-level declaration would have
// its caller.
TEST(InstallTest, DeclareFlagIntoAnotherSet) {
  std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
  std::int64_t variable = 0;
  {
    platform::callstack::Frame caller("main.init");
    platform::callstack::Frame declaration("orchard/base/flag.Int");
    set->DeclareFlag(NewIntValue(5, &variable), "n", "count");
  }
  const Flag* flag = set->Lookup("n");
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(variable, 5);
  EXPECT_EQ(flag->def_value, "5");
  EXPECT_EQ(flag->import_path, "main");
  EXPECT_TRUE(flag->important);
}

// A declaration that could never work (no value, or a name that no
// argument can reach) is refused at once, naming the flag and the package:
// one line on the set's output and a panic with the same text, as a
// redefinition does. Nothing is entered.
TEST(InstallTest, DeclarationsThatCanNeverWorkPanic) {
  struct Case {
    const char* name;
    bool with_value;
    const char* text;
  };
  const Case cases[] = {
      {"n", false, "s flag declared without a value: -n declared at: \"main\""},
      {"", true,
       "s flag name can never be set from a command line: \"\" (it is empty) declared at: "
       "\"main\""},
      {"a=b", true,
       "s flag name can never be set from a command line: \"a=b\" (it holds \"=\") declared "
       "at: \"main\""},
      {"-dash", true,
       "s flag name can never be set from a command line: \"-dash\" (it starts with \"-\") "
       "declared at: \"main\""},
      {"--", true,
       "s flag name can never be set from a command line: \"--\" (it starts with \"-\") "
       "declared at: \"main\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
    platform::io::StringWriter out;
    set->SetOutput(&out);
    std::shared_ptr<Value> value;
    if (c.with_value) value = std::make_shared<FakeValue>("x");
    EXPECT_EQ(PanicText([&] { DeclareAs("main.init", *set, value, c.name, "usage"); }), c.text);
    EXPECT_EQ(out.Str(), std::string(c.text) + "\n");
    EXPECT_EQ(set->Lookup(c.name), nullptr);
  }
}

// Names that look odd but that an argument reaches are accepted.
TEST(InstallTest, NamesThatAnArgumentReachesAreAccepted) {
  std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
  platform::io::StringWriter out;
  set->SetOutput(&out);
  for (const char* name : {"a-b", "x.y", "with space", "\xc3\xa9t\xc3\xa9", "n-"}) {
    DeclareAs("main.init", *set, std::make_shared<FakeValue>(""), name, "");
    ASSERT_NE(set->Lookup(name), nullptr) << name;
  }
  EXPECT_EQ(out.Str(), "");
  EXPECT_FALSE(set->Parse({"--with space=1", "-a-b", "x", "-n-=v"}));
}

// A flag declared into CommandLine once the command line was parsed is kept,
// but the command line cannot reach it any more: a line names it. Other
// sets may declare after parsing, since their next Parse reads it.
TEST_F(CommandLineTest, DeclarationAfterParsingIsReported) {
  flag_testing::FlagSaver saver;
  ASSERT_FALSE(CommandLine().Parse({}));
  Int("late", 3, "count");
  const Flag* flag = CommandLine().Lookup("late");
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->def_value, "3");
  EXPECT_EQ(out_.Str(), CommandLine().Name() +
                            " flag declared after the command line was parsed: -late declared "
                            "at: \"main\"; the command line cannot set it (declare it before "
                            "grove::Init parses the command line)\n");

  std::unique_ptr<FlagSet> set = NewFlagSet("own", ErrorHandling::kOnErrorReturn);
  platform::io::StringWriter own_out;
  set->SetOutput(&own_out);
  ASSERT_FALSE(set->Parse({}));
  bool b = false;
  set->DeclareFlag(NewBoolValue(false, &b), "after", "usage");
  ASSERT_FALSE(set->Parse({"-after"}));
  EXPECT_TRUE(b);
  EXPECT_EQ(own_out.Str(), "");
}

// The line for a program that never parsed its command line names the
// flags that arguments named, without their values; arguments that name no
// flag (another parser's, or after "--") leave it silent.
TEST(NeverParsedTest, LineNamesTheFlagsThatArgumentsNamed) {
  FlagSet set("tool", ErrorHandling::kOnErrorExit);
  for (const char* name : {"n", "v", "syslog_on_start"}) {
    DeclareAs("main.init", set, std::make_shared<FakeValue>(""), name, "");
  }
  FlagSet parsed("tool", ErrorHandling::kOnErrorReturn);
  DeclareAs("main.init", parsed, std::make_shared<FakeValue>(""), "n", "");
  ASSERT_FALSE(parsed.Parse({}));

  const std::string prefix =
      "flag: the command line was never parsed (call grove::Init() at the start of main), so "
      "these arguments did nothing: ";
  struct Case {
    const FlagSet& set;
    std::vector<std::string> args;
    std::string named;  // "" for no line
  };
  const Case cases[] = {
      {set, {"./tool", "-n=5", "extra"}, "-n"},
      {set, {"./tool", "--syslog_on_start=false", "-v", "secret", "-n", "-v=1"},
       "-syslog_on_start, -v, -n"},
      {set, {"./tool", "--gtest_filter=A.*", "-x", "n", "-", "--"}, ""},
      {set, {"./tool", "--", "-n"}, ""},
      {set, {"./tool"}, ""},
      {set, {}, ""},
      {parsed, {"./tool", "-n"}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(internal::NeverParsedLine(c.set, c.args),
              c.named.empty() ? "" : prefix + c.named + "\n");
  }
}

}  // namespace
}  // namespace orchard::base::flag
