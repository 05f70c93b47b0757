// Tests of the words package, whose flag lives in CommandLine, the
// process-wide set: a FlagSaver puts every flag back after each test, and
// CatchExit keeps a help request from ending the test binary.
#include "words/words.h"

#include <gtest/gtest.h>

#include <string>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag_testing/catch_exit.h"
#include "orchard/base/flag_testing/flag_saver.h"
#include "orchard/platform/io/io.h"

namespace flag = orchard::base::flag;
namespace flag_testing = orchard::base::flag_testing;

// Each test starts from the flags as the program declared them, whatever
// the tests before it parsed.
class WordsTest : public ::testing::Test {
 protected:
  flag_testing::FlagSaver saver_;
};

TEST_F(WordsTest, GreetingFollowsTheFlag) {
  EXPECT_EQ(words::Greeting(), "Hello");
  EXPECT_FALSE(flag::CommandLine().Parse({"-greeting=Hi"}));
  EXPECT_EQ(words::Greeting(), "Hi");
}

TEST_F(WordsTest, HelpfullListsTheFlagAndEndsWithStatus2) {
  orchard::platform::io::StringWriter out;
  flag::CommandLine().SetOutput(&out);
  EXPECT_EQ(flag_testing::CatchExit([] { (void)flag::CommandLine().Parse({"-helpfull"}); }), 2);
  EXPECT_NE(out.Str().find("  -greeting=\"Hello\": the word to greet with\n"), std::string::npos)
      << out.Str();
}
