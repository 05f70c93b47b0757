/*
 * Checks the lazily made package state and the process-wide command-line set that it owns: their
 * first contents, the built-in undefok flag, the set's name and the order of a listing. Tests that
 * depend on what happens first in a process run their body in a death-test child and judge it by
 * its standard error. The others share one state within the test process and lean on restoring
 * between tests.
 */
#include "orchard/base/flag/internal/state.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/testing_support/declare.h"
#include "orchard/base/flag/testing_support/sets.h"
#include "orchard/base/flag_testing/flag_saver.h"
#include "orchard/base/taskstatus/internal/hook.h"
#include "orchard/platform/io/io.h"
#include "orchard/platform/process/process.h"
#include "orchard/testkit/process.h"
#include "orchard/testkit/restore.h"

namespace orchard::base::flag {
namespace {

// Every test of the binary starts from the flags, the package state, the
// task-status hook and the process arguments as they were when the first
// test started.
const bool kRestored =
    testkit::RestoreAfterEachTest<testkit::ArgsRestore, testkit::ExitHookRestore,
                                  flag_testing::FlagSaver,
                                  testkit::Restore<&taskstatus::internal::CurrentHook>>();

using testing_support::CommandLineTest;
using testing_support::DeclareAs;

TEST(PackageStateTest, CreatedOnFirstUse) {
  internal::State& state = internal::PackageState();
  EXPECT_EQ(&internal::PackageState(), &state);
  EXPECT_EQ(ErrHelp().Message(), "flag: help requested");
  EXPECT_TRUE(ErrHelp() == ErrHelp());
  EXPECT_TRUE(ErrHelp() == state.err_help);
  ASSERT_NE(state.imported, nullptr);
  // Compared whole, so a pair added to or dropped from the state fails here until this list
  // follows.
  EXPECT_EQ(state.replaceable_flags, (std::set<std::pair<std::string, std::string>>{
                                         {"v", "main"},
                                         {"version", "main"},
                                         {"version", "orchard/ledgerworks/jobs/closeout"},
                                     }));
  EXPECT_EQ(&CommandLine(), state.command_line.get());
  EXPECT_TRUE(internal::IsCommandLine(CommandLine()));
  EXPECT_EQ(CommandLine().Name(), platform::process::Args()[0]);
  EXPECT_EQ(CommandLine().GetErrorHandling(), ErrorHandling::kOnErrorExit);
  EXPECT_FALSE(CommandLine().UsageHook());
  EXPECT_EQ(&CommandLine().Output(), &platform::io::Stderr());
}

TEST(PackageStateTest, OtherSetsAreNotCommandLine) {
  // The set has the name and error handling of CommandLine itself, so only its being another
  // object can tell the two apart.
  std::unique_ptr<FlagSet> set = NewFlagSet(CommandLine().Name(), ErrorHandling::kOnErrorExit);
  EXPECT_FALSE(internal::IsCommandLine(*set));
}

// The library's own flag is there from the start, declared by the library.
TEST(PackageStateTest, UndefokIsTheLibrarysOwn) {
  const Flag* undefok = CommandLine().Lookup("undefok");
  ASSERT_NE(undefok, nullptr);
  EXPECT_EQ(undefok->import_path, "orchard/base/flag");
  EXPECT_FALSE(undefok->important);
  EXPECT_FALSE(undefok->hidden);
  EXPECT_EQ(undefok->def_value, "");
}

// Whatever declaration reaches the package first, undefok is attributed to
// the library and the first flag to its own caller.
TEST(PackageStateDeathTest, FirstUseFromADeclaration) {
  // The threadsafe style runs the binary afresh for the child, where a plain fork would inherit
  // the state that earlier tests had already made.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern is anchored at both ends, so any further flag or output fails the test. The caller
  // "main.init" must come out as the package "main", and undefok must keep the library's package
  // although a declaration from main ran first.
  EXPECT_EXIT(
      {
        DeclareAs("main.init", [] { return Bool("first", false, "u"); });
        CommandLine().VisitAll([](const Flag& flag) {
          (void)platform::io::Stderr().Write(flag.name + " " + flag.import_path + "\n");
        });
        platform::process::Exit(0);
      },
      ::testing::ExitedWithCode(0), "^first main\nundefok orchard/base/flag\n$");
}

TEST(PackageStateDeathTest, NamedAfterTheProgramPath) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    std::vector<std::string> args;
    const char* name;
  };
  // An empty first argument is kept as an empty name; only a list without arguments gets the
  // fallback constant.
  const Case cases[] = {
      {{"/opt/bin/tool", "-a", "x"}, "/opt/bin/tool"},
      {{""}, ""},
      {{}, internal::kNoProgramPath},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The child sets the arguments before it asks for CommandLine, because the name is taken from
    // them. The brackets make an empty name visible as "[]".
    EXPECT_EXIT(
        {
          testkit::SetArgs(c.args);
          (void)platform::io::Stderr().Write("[" + CommandLine().Name() + "]");
          platform::process::Exit(0);
        },
        ::testing::ExitedWithCode(0), std::string("^\\[") + c.name + "\\]$");
  }
}

// In the tool's shape: a and b from main, syslog_on_start from a library,
// undefok from the flag library.
TEST_F(CommandLineTest, VisitAllOverTheToolsFlags) {
  DeclareAs("main.init", [] { return Int("b", 0, "int flag"); });
  DeclareAs("orchard/base/toollog.init", [] { return Bool("syslog_on_start", true, "log"); });
  DeclareAs("main.init", [] { return String("a", "", "string flag"); });
  std::vector<std::string> visited;
  CommandLine().VisitAll([&](const Flag& flag) { visited.push_back(flag.name); });
  // Declared as b, syslog_on_start, a, the flags are visited by name. undefok is listed without
  // being declared here because the set holds it from the start.
  EXPECT_EQ(visited, (std::vector<std::string>{"a", "b", "syslog_on_start", "undefok"}));
}

}  // namespace
}  // namespace orchard::base::flag
