#include "orchard/base/flag/env_var.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orchard/base/flag/checked.h"
#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/flag_file.h"
#include "orchard/base/flag/from_env.h"
#include "orchard/base/flag/relations.h"
#include "orchard/base/flag/testing_support/env.h"
#include "orchard/base/flag/testing_support/privileged.h"
#include "orchard/base/flag/testing_support/sets.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/io/io.h"
#include "orchard/testkit/temp.h"

namespace orchard::base::flag {
namespace {

using testing_support::ScopedEnv;

// A flag's own variable fills in what the arguments leave unset, is judged
// as any value, names itself when refused and is never read in a
// privileged start.
TEST(EnvVarTest, Table) {
  testkit::TempDir dir;
  testkit::WriteFile(dir / "a", "-port=7");
  struct Case {
    const char* what;
    std::optional<std::string> port_var;
    std::vector<std::string> args;
    bool privileged;
    std::string error;
    std::int64_t port;
    bool port_set;
  };
  const Case cases[] = {
      {"unset variable: the default", std::nullopt, {}, false, "", 80, false},
      {"the variable when no argument sets the flag", "9000", {}, false, "", 9000, true},
      {"an argument wins", "9000", {"-port=81"}, false, "", 81, true},
      {"a flag file wins", "9000", {"-flagfile=" + (dir / "a")}, false, "", 7, true},
      {"a refused value names the variable",
       "http",
       {},
       false,
       "TEST_PORT: invalid value \"http\" for flag -port: strconv.ParseInt: parsing \"http\": "
       "invalid syntax",
       0,
       false},  // the integer kind stores what it parsed, as for an argument
      {"checked as any value, naming the variable",
       "0",
       {},
       false,
       "invalid flag values: TEST_PORT: -port=0 (want 1 to 65535)",
       0,
       true},
      {"not read in a privileged start", "9000", {}, true, "", 80, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv env({{"TEST_PORT", c.port_var}});
    testing_support::ScopedPrivilegedStart start(c.privileged);
    platform::io::StringWriter out;
    std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
    set->SetOutput(&out);
    EnableFlagFiles(*set);
    std::int64_t* port =
        Checked(EnvVar(set->Int("port", 80, "port"), "TEST_PORT"), InRange<std::int64_t>(1, 65535));
    platform::errors::Error err = set->Parse(c.args);
    EXPECT_EQ(err ? err.Message() : "", c.error);
    if (!c.error.empty()) {
      EXPECT_EQ(out.Str().substr(0, c.error.size() + 1), c.error + "\n");
    }
    EXPECT_EQ(*port, c.port);
    EXPECT_EQ(set->LookupActual("port") != nullptr, c.port_set);
  }
}

// A required flag is satisfied by its variable.
TEST(EnvVarTest, SatisfiesRequired) {
  ScopedEnv env({{"TEST_INPUT", std::optional<std::string>("in")}});
  std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
  std::string* input = EnvVar(Required(set->String("input", "", "file")), "TEST_INPUT");
  EXPECT_FALSE(set->Parse({}));
  EXPECT_EQ(*input, "in");
}

// A boolean refused through the environment is worded as on the command
// line, after the variable's name.
TEST(EnvVarTest, BadBooleanReadsAsOnTheCommandLine) {
  ScopedEnv env({{"TEST_QUIET", std::optional<std::string>("maybe")},
                 {"FLAGS_quiet", std::optional<std::string>("maybe")}});
  const std::string refusal =
      "invalid boolean value \"maybe\" for  -quiet: strconv.ParseBool: parsing \"maybe\": "
      "invalid syntax";
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"-quiet=maybe"}, refusal},
      {{}, "TEST_QUIET: " + refusal},
      {{"-fromenv=quiet"}, "invalid value \"quiet\" for flag -fromenv: FLAGS_quiet: " + refusal},
  };
  for (const auto& c : cases) {
    platform::io::StringWriter out;
    std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
    set->SetOutput(&out);
    EnableFromEnv(*set);
    (void)EnvVar(set->Bool("quiet", false, "say nothing"), "TEST_QUIET");
    platform::errors::Error err = set->Parse(c.args);
    EXPECT_EQ(err ? err.Message() : "", c.error);
  }
}

// A failed check or a broken rule says where a value came from when it
// was not the command line: the file and line, or the variable. A flag's
// own variable counts as giving the flag, for rules as for Required.
TEST(EnvVarTest, RefusalsNameWhereTheValueCameFrom) {
  testkit::TempDir dir;
  testkit::WriteFile(dir / "chk", "-v=1\n-n=50\n");
  ScopedEnv env({{"TEST_VERBOSE", std::optional<std::string>("false")}});
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"-n=50"}, "invalid flag values: -n=50 (want 1 to 10)"},
      {{"-flagfile=" + (dir / "chk")},
       "invalid flag values: " + (dir / "chk") + ":2: -n=50 (want 1 to 10)"},
      {{"-flagfile=" + (dir / "chk"), "-n=60"}, "invalid flag values: -n=60 (want 1 to 10)"},
      {{"-quiet"}, "invalid flag values: TEST_VERBOSE: -quiet excludes -verbose"},
      {{"-quiet", "-verbose=false"}, "invalid flag values: -quiet excludes -verbose"},
  };
  for (const auto& c : cases) {
    platform::io::StringWriter out;
    std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
    set->SetOutput(&out);
    EnableFlagFiles(*set);
    (void)set->Int("v", 0, "a number");
    (void)Checked(set->Int("n", 5, "a number"), InRange<std::int64_t>(1, 10));
    bool* quiet = set->Bool("quiet", false, "say nothing");
    bool* verbose = EnvVar(set->Bool("verbose", false, "say more"), "TEST_VERBOSE");
    Excludes(*set, quiet, verbose);
    platform::errors::Error err = set->Parse(c.args);
    EXPECT_EQ(err ? err.Message() : "", c.error);
  }
}

// A bad name, or a variable not of the flag declared last, is refused at
// declaration.
TEST(EnvVarTest, RefusedDeclarations) {
  std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
  std::int64_t* first = set->Int("first", 0, "");
  (void)set->Int("second", 0, "");
  EXPECT_EQ(testing_support::PanicText([&] { (void)EnvVar(first, "FIRST"); }),
            "flag::Checked or flag::Required: not the variable of the flag declared last");
  std::int64_t* third = set->Int("third", 0, "");
  EXPECT_EQ(testing_support::PanicText([&] { (void)EnvVar(third, ""); }),
            "flag::EnvVar: bad variable name \"\"");
  EXPECT_EQ(testing_support::PanicText([&] { (void)EnvVar(third, "A=B"); }),
            "flag::EnvVar: bad variable name \"A=B\"");
}

}  // namespace
}  // namespace orchard::base::flag
