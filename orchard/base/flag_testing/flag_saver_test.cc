#include "orchard/base/flag_testing/flag_saver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "orchard/base/flag/checked.h"
#include "orchard/base/flag/flag.h"
#include "orchard/platform/callstack/callstack.h"
#include "orchard/platform/io/io.h"
#include "orchard/platform/stdflag/stdflag.h"
#include "orchard/testkit/process.h"
#include "orchard/testkit/restore.h"

namespace orchard::base::flag_testing {
namespace {

// Every test starts from the arguments the binary was started with.
const bool kRestored = testkit::RestoreAfterEachTest<testkit::ArgsRestore>();

// Flags of the program, declared as the program's initialisation declares
// them.
std::string* const kName = [] {
  platform::callstack::Frame frame("main.init");
  return flag::String("name", "world", "who");
}();
std::int64_t* const kTimes = [] {
  platform::callstack::Frame frame("main.init");
  return flag::Int("times", 1, "how often");
}();
bool* const kLoud = platform::stdflag::Bool("loud", false, "a platform flag");
std::vector<std::string>* const kTags = [] {
  platform::callstack::Frame frame("main.init");
  return flag::StringList("tags", {}, "labels");
}();
std::vector<std::string>* const kPaths = [] {
  platform::callstack::Frame frame("main.init");
  return flag::StringList("paths", {"a,b", "c"}, "search paths");
}();

std::vector<std::string> Names() {
  std::vector<std::string> names;
  flag::CommandLine().VisitAll([&names](const flag::Flag& f) { names.push_back(f.name); });
  return names;
}

// A parse of the whole command line, with flags declared, values set,
// platform flags imported and the parsed marks set, is undone whole: the
// same command line parses again afterwards.
TEST(FlagSaverTest, PutsBackEverythingAParseChanged) {
  const std::vector<std::string> names = Names();
  const std::string name_before = flag::CommandLine().Name();
  platform::io::StringWriter out;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    FlagSaver saver;
    testkit::SetArgs({"prog", "-name=you", "-times", "3", "-loud", "rest"});
    flag::CommandLine().SetOutput(&out);
    std::string* extra = flag::String("extra", "x", "declared by the test");
    flag::Parse();
    EXPECT_EQ(*kName, "you");
    EXPECT_EQ(*kTimes, 3);
    EXPECT_TRUE(*kLoud);
    EXPECT_EQ(*extra, "x");
    EXPECT_TRUE(flag::CommandLine().Parsed());
    EXPECT_TRUE(platform::stdflag::Parsed());
    EXPECT_EQ(flag::CommandLine().Args(), std::vector<std::string>{"rest"});
  }
  EXPECT_EQ(*kName, "world");
  EXPECT_EQ(*kTimes, 1);
  EXPECT_FALSE(*kLoud);
  EXPECT_EQ(Names(), names) << "the test's flag is gone; nothing imported stays";
  EXPECT_EQ(flag::CommandLine().Lookup("extra"), nullptr);
  EXPECT_EQ(flag::CommandLine().Name(), name_before);
  EXPECT_EQ(&flag::CommandLine().Output(), &platform::io::Stderr());
  EXPECT_FALSE(flag::CommandLine().Parsed());
  EXPECT_TRUE(flag::CommandLine().Args().empty());
  EXPECT_FALSE(platform::stdflag::Parsed());
}

// Platform flags declared under a saver are forgotten; values set without a
// parse are put back too, and a name declared under a saver can be declared
// again after it.
TEST(FlagSaverTest, ForgetsDeclarationsAndPutsValuesBack) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    FlagSaver saver;
    std::string* platform_flag = platform::stdflag::String("mode", "fast", "");
    EXPECT_EQ(*platform_flag, "fast");
    ASSERT_FALSE(flag::CommandLine().Lookup("times")->value->Set("7"));
    *kName = "set directly";
    std::vector<std::string>* list = flag::StringList("list", {"a", "b"}, "");
    EXPECT_EQ(list->size(), 2u);
  }
  EXPECT_EQ(*kTimes, 1);
  EXPECT_EQ(*kName, "world");
  bool declared = false;
  platform::stdflag::VisitAll([&declared](const platform::stdflag::Flag& f) {
    declared |= f.name == "mode";
  });
  EXPECT_FALSE(declared);
}

TEST(FlagSaverTest, SaversNest) {
  FlagSaver outer;
  ASSERT_FALSE(flag::CommandLine().Lookup("name")->value->Set("outer"));
  flag::Bool("outer_flag", false, "");
  {
    FlagSaver inner;
    ASSERT_FALSE(flag::CommandLine().Lookup("name")->value->Set("inner"));
    flag::Bool("inner_flag", false, "");
  }
  EXPECT_EQ(*kName, "outer");
  EXPECT_NE(flag::CommandLine().Lookup("outer_flag"), nullptr);
  EXPECT_EQ(flag::CommandLine().Lookup("inner_flag"), nullptr);
}

// What a saver's lifetime changes in the record of a flag declared before
// it is put back: the hidden mark that Hide sets, and the checks and
// required mark that Checked and Required add to the flag declared last.
TEST(FlagSaverTest, PutsFlagRecordsBack) {
  FlagSaver outer;
  std::string* guarded = flag::String("guarded", "x", "");
  {
    FlagSaver inner;
    ASSERT_TRUE(flag::CommandLine().Hide("name"));
    ASSERT_TRUE(flag::CommandLine().Hide("guarded"));
    flag::Required(flag::Checked(guarded, flag::NonEmpty()));
  }
  for (const char* name : {"name", "guarded"}) {
    SCOPED_TRACE(name);
    const flag::Flag* f = flag::CommandLine().Lookup(name);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->hidden);
    EXPECT_TRUE(f->checks.empty());
    EXPECT_FALSE(f->required);
  }
  EXPECT_FALSE(flag::CommandLine().Parse({}));
}

// Lists go back exactly as they were, also where no text could bring them
// back: the empty list (whose text, "", parses as one empty element) and an
// element holding ",".
TEST(FlagSaverTest, PutsListsBackExactly) {
  const std::vector<std::vector<std::string>> changes = {{"x"}, {""}, {}, {"p", "q"}};
  for (const std::vector<std::string>& change : changes) {
    {
      FlagSaver saver;
      *kTags = change;
      *kPaths = change;
    }
    EXPECT_EQ(*kTags, std::vector<std::string>{});
    EXPECT_EQ(*kPaths, (std::vector<std::string>{"a,b", "c"}));
  }
  {
    FlagSaver saver;
    ASSERT_FALSE(flag::CommandLine().Lookup("tags")->value->Set("one"));
  }
  EXPECT_TRUE(kTags->empty());
}

}  // namespace
}  // namespace orchard::base::flag_testing
