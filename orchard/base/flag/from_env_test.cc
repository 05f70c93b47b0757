/*
 * Tests flags whose values come from FLAGS_ variables, by running whole parses and then looking at
 * the variables, the error text and the set's record of what was set. A test puts the environment
 * in place with ScopedEnv, calls EnableFromEnv and declares its own flags, all before Parse,
 * because the variables are read only while the list is being worked through. The later tests
 * cover the meeting points with other features: required and checked flags, flag files, memory use
 * and the import path the two flags record.
 */
#include "orchard/base/flag/from_env.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orchard/base/flag/checked.h"
#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/flag_file.h"
#include "orchard/base/flag/testing_support/env.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/io/io.h"
#include "orchard/testkit/child.h"
#include "orchard/testkit/limits.h"
#include "orchard/testkit/temp.h"

namespace orchard::base::flag {
namespace {

using Args = std::vector<std::string>;

using testing_support::ScopedEnv;

TEST(FromEnvTest, Table) {
  struct Case {
    const char* what;
    std::map<std::string, std::optional<std::string>> env;
    Args args;
    // Compared in full, so a change to any layer of the nested message shows up here.
    const char* error;  // "" for none
    std::int64_t n;
    std::string text;
    bool v;
  };
  // An empty optional is a variable that must not exist during the case. That differs from
  // FLAGS_text="", which exists with empty text: getenv then gives a pointer, not null, and the
  // flag is set to "".
  const std::optional<std::string> unset;
  // Two rows depend on order. In "n,text" with FLAGS_text unset, n is already 7 when text is
  // refused, and it stays 7. For "n" followed by a no-break space (bytes c2 a0), Trim takes off
  // ASCII blanks only, so the name stays unknown, and that is reported rather than the unset
  // variable.
  const Case cases[] = {
      {"each named flag from its variable",
       {{"FLAGS_n", "7"}, {"FLAGS_text", "a,b c"}, {"FLAGS_v", "true"}},
       {"-fromenv=n,text,v"}, "", 7, "a,b c", true},
      {"empty pieces skipped", {{"FLAGS_n", "7"}}, {"-fromenv=,n,"}, "", 7, "", false},
      {"blanks around names taken off", {{"FLAGS_n", "7"}, {"FLAGS_text", "t"}},
       {"-fromenv= n ,\ttext "}, "", 7, "t", false},
      {"later arguments override, earlier ones are overridden",
       {{"FLAGS_n", "7"}, {"FLAGS_text", "env"}}, {"-text=cmd", "-fromenv=n,text", "-n=8"}, "", 8,
       "env", false},
      {"an unset variable is an error for -fromenv", {{"FLAGS_n", "7"}, {"FLAGS_text", unset}},
       {"-fromenv=n,text"}, "invalid value \"n,text\" for flag -fromenv: FLAGS_text is not set",
       7, "", false},
      {"an empty variable is set", {{"FLAGS_text", ""}}, {"-text=x", "-fromenv=text"}, "", 0, "",
       false},
      {"-tryfromenv skips unset variables", {{"FLAGS_n", unset}, {"FLAGS_text", "t"}},
       {"-tryfromenv=n,text"}, "", 0, "t", false},
      {"an unknown name", {}, {"-tryfromenv=nope"},
       "invalid value \"nope\" for flag -tryfromenv: flag -nope is not defined", 0, "", false},
      {"a refused value names the variable", {{"FLAGS_n", "x"}}, {"-fromenv=n"},
       "invalid value \"n\" for flag -fromenv: FLAGS_n: invalid value \"x\" for flag -n: "
       "strconv.ParseInt: parsing \"x\": invalid syntax",
       0, "", false},
      {"an unknown name with a control character, escaped", {}, {"-tryfromenv=te\x1bxt"},
       "invalid value \"te\\x1bxt\" for flag -tryfromenv: flag -\"te\\x1bxt\" is not defined", 0,
       "", false},
      {"an unset variable whose name has a blank at its end", {}, {"-fromenv=n\xc2\xa0"},
       "invalid value \"n\\u00a0\" for flag -fromenv: flag -\"n\\u00a0\" is not defined", 0, "",
       false},
      {"no loop through its own variable", {{"FLAGS_fromenv", "fromenv"}}, {"-fromenv=fromenv"},
       "invalid value \"fromenv\" for flag -fromenv: -fromenv cannot be set from the environment",
       0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Must stay alive through Parse: EnableFromEnv only declares the flags, and getenv runs when a
    // name in the list is reached.
    ScopedEnv env(c.env);
    // Declared before the set, so it is destroyed after it; the set holds only its address.
    platform::io::StringWriter out;
    // A new set for each case, so that values and set flags do not carry over to the next row.
    std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
    set->SetOutput(&out);
    EnableFromEnv(*set);
    std::int64_t* n = set->Int("n", 0, "a number");
    std::string* text = set->String("text", "", "a text");
    bool* v = set->Bool("v", false, "a switch");
    platform::errors::Error err = set->Parse(c.args);
    EXPECT_EQ(err ? err.Message() : "", c.error);
    // The values are checked after a failed parse too, since names handled before the problem keep
    // their new values.
    EXPECT_EQ(*n, c.n);
    EXPECT_EQ(*text, c.text);
    EXPECT_EQ(*v, c.v);
  }
}

// A flag set from the environment counts as set: a required flag is
// satisfied, and its checks are judged.
TEST(FromEnvTest, CountsAsSet) {
  ScopedEnv env({{"FLAGS_port", "70000"}, {"FLAGS_input", "in"}});
  platform::io::StringWriter out;
  std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
  set->SetOutput(&out);
  EnableFromEnv(*set);
  (void)Required(set->String("input", "", "file to read"));
  (void)Checked(set->Int("port", 1, "port"), InRange<std::int64_t>(1, 65535));
  // Succeeds although FLAGS_port holds 70000: only variables named in the list are read, so port
  // keeps its default of 1.
  EXPECT_FALSE(set->Parse({"-fromenv=input"}));
  EXPECT_NE(set->LookupActual("input"), nullptr);
  platform::errors::Error err = set->Parse({"-fromenv=port"});
  ASSERT_TRUE(err);
  // 70000 is a valid integer, so setting the flag works and the range check refuses it. That is
  // why the message has the form for checks, with the variable in front, and not "invalid value
  // ... for flag -fromenv".
  EXPECT_EQ(err.Message(), "invalid flag values: FLAGS_port: -port=70000 (want 1 to 65535)");
}

// The list is set in its order: a file that one name reads is parsed
// before the next name is set, as "-flagfile=F -text=env" would be.
TEST(FromEnvTest, KeepsListOrderAcrossFlagFiles) {
  testkit::TempDir dir;
  testkit::WriteFile(dir / "t.flags", "-text=file\n-n=3\n");
  // FLAGS_n cannot be converted on purpose. It does no harm until the last parse, the only one
  // that names n.
  ScopedEnv env({{"FLAGS_flagfile", dir / "t.flags"}, {"FLAGS_text", "env"}, {"FLAGS_n", "x"}});
  platform::io::StringWriter out;
  std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
  set->SetOutput(&out);
  EnableFromEnv(*set);
  // Declares -flagfile; without it the name flagfile in the list would be refused as not defined.
  EnableFlagFiles(*set);
  std::int64_t* n = set->Int("n", 0, "a number");
  std::string* text = set->String("text", "", "a text");
  EXPECT_FALSE(set->Parse({"-fromenv=flagfile,text"}));
  EXPECT_EQ(*text, "env");
  // The 3 can only come from the file, which proves that the file was parsed and that "env"
  // replaced its text afterwards.
  EXPECT_EQ(*n, 3);
  // The same names the other way round: text becomes "env" first, and the file then overwrites it.
  EXPECT_FALSE(set->Parse({"-fromenv=text,flagfile"}));
  EXPECT_EQ(*text, "file");
  // A refusal after the file still reports the list.
  platform::errors::Error err = set->Parse({"-fromenv=flagfile,n"});
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(),
            "invalid value \"flagfile,n\" for flag -fromenv: FLAGS_n: invalid value \"x\" for flag "
            "-n: strconv.ParseInt: parsing \"x\": invalid syntax");
  EXPECT_EQ(*text, "file");
}

// A name repeated many times holds one copy of its value at a time: 4000
// repeats of a 256 KiB value (1 GB if each were kept) parse under an
// address-space limit of 256 MiB above what the process has.
TEST(FromEnvTest, RepeatedNamesHoldOneValueAtATime) {
  if (testkit::kSanitizerReservesAddressSpace) GTEST_SKIP() << "no address-space limit here";
  ScopedEnv env({{"FLAGS_text", std::string(std::size_t{256} << 10, 'v')}});
  std::string list = "text";
  // The list starts with one name and the loop adds 3999, which makes 4000 names in about 20 kB of
  // text. The list itself therefore hardly counts against the limit.
  for (int i = 1; i < 4000; ++i) list += ",text";
  // Runs in a child because the lowered limit applies to the whole process and would stay in force
  // for the tests after this one.
  testkit::ChildResult child = testkit::RunInChild([&list] {
    platform::io::StringWriter out;
    std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
    set->SetOutput(&out);
    EnableFromEnv(*set);
    std::string* text = set->String("text", "", "a text");
    long pages = 0;
    // The first number in statm is the total size of the address space in pages. It is read after
    // the set and its flag are built, so that the allowance is left for the parse.
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    // Zero means that no size could be read; going on would set a limit of 256 MiB in total, not
    // 256 MiB on top of the present size.
    if (pages == 0) std::_Exit(3);
    // With 50000 pages in use the limit is 204800000 + 268435456 = 473235456 bytes. Keeping all
    // copies would take 4000 * 262144 = 1048576000 bytes, far beyond the allowance.
    const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (rlim_t{256} << 20);
    const rlimit as{.rlim_cur = limit, .rlim_max = limit};
    if (::setrlimit(RLIMIT_AS, &as) != 0) std::_Exit(4);
    if (set->Parse({"-fromenv=" + list})) std::_Exit(5);
    // Statuses 3 to 6 each name the step that failed, and 0 also requires the full 262144 bytes to
    // have arrived. _Exit ends the child without running destructors or exit handlers.
    std::_Exit(text->size() == (std::size_t{256} << 10) ? 0 : 6);
  });
  EXPECT_EQ(child.status, 0) << child.err;
}

// Only a set that asks has the two flags, as the library's own.
TEST(FromEnvTest, OnlyWhereAsked) {
  std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
  // Looked up before enabling as well, to show that a new set does not have the flag by itself.
  EXPECT_EQ(set->Lookup("fromenv"), nullptr);
  EnableFromEnv(*set);
  for (const char* name : {"fromenv", "tryfromenv"}) {
    // An assertion that ends the test, because the next line dereferences the result of the same
    // lookup.
    ASSERT_NE(set->Lookup(name), nullptr) << name;
    // The path comes from the frames that EnableFromEnv puts on the call stack, not from this test
    // as its caller.
    EXPECT_EQ(set->Lookup(name)->import_path, "orchard/base/flag");
  }
}

}  // namespace
}  // namespace orchard::base::flag
