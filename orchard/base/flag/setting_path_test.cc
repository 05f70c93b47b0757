// Values that reach a set by any route (the command line, flag files,
// nested or named by the environment, the environment through -fromenv)
// go through the parser's one setting path: the same messages, one loop
// check and one budget for the whole parse, and nothing read in a
// privileged start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/flag_file.h"
#include "orchard/base/flag/testing_support/env.h"
#include "orchard/base/flag/testing_support/flag_files.h"
#include "orchard/base/flag/testing_support/privileged.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/testkit/temp.h"

namespace orchard::base::flag {
namespace {

using Args = std::vector<std::string>;
using Env = std::map<std::string, std::optional<std::string>>;
using testing_support::ScopedEnv;

// The flag-file set with -fromenv and -tryfromenv too and a flag whose
// values never parse, over a folder of flag files; "DIR" in a case's texts
// stands for the folder.
class SettingPathTest : public testing_support::FlagFileSetTest {
 protected:
  void SetUp() override {
    MakeSet(/*from_env=*/true);
    level_ = set_->Var<std::string>(
        "level", "high", "a level",
        Conversions<std::string>{
            .type = "level",
            .parse = [](std::string_view text, std::string*) -> platform::errors::Error {
              throw std::invalid_argument("no level " + std::string(text));
            },
            .format = [](const std::string& level) { return level; },
        });
  }
  // Parses `args` with `env` in the environment; the error's message, or "".
  std::string Parse(const Args& args, const Env& env = {}) {
    Env in_dir;
    for (const auto& [name, value] : env) {
      in_dir[name] = value ? std::optional<std::string>(InDir(*value)) : std::nullopt;
    }
    ScopedEnv scoped(in_dir);
    platform::errors::Error err = set_->Parse(InDir(args));
    return err ? err.Message() : "";
  }
  void Write(const std::string& name, const std::string& content) {
    testkit::WriteFile(dir_ / name, content);
  }

  std::string* level_ = nullptr;
};

// A file that the environment names again while it is being read is a
// loop, refused like any other, whether the loop starts in a file or on the
// command line, through -fromenv or -tryfromenv.
TEST_F(SettingPathTest, LoopThroughTheEnvironmentIsRefused) {
  const std::string loop =
      "FLAGS_flagfile: invalid value \"DIR/self.flags\" for flag -flagfile: flag file "
      "DIR/self.flags includes DIR/self.flags, which is being read: a loop";
  for (const char* from_env : {"fromenv", "tryfromenv"}) {
    SCOPED_TRACE(from_env);
    Write("self.flags", std::string("-") + from_env + "=flagfile\n");
    SetUp();
    EXPECT_EQ(Parse({"-flagfile=DIR/self.flags"}, {{"FLAGS_flagfile", "DIR/self.flags"}}),
              InDir("DIR/self.flags:1: invalid value \"flagfile\" for flag -" +
                    std::string(from_env) + ": " + loop));
    SetUp();
    EXPECT_EQ(Parse({std::string("-") + from_env + "=flagfile"},
                    {{"FLAGS_flagfile", "DIR/self.flags"}}),
              InDir("DIR/self.flags:1: invalid value \"flagfile\" for flag -" +
                    std::string(from_env) + ": " + loop));
  }
}

// A file's lines are parsed as command-line arguments are: a "--" that is a
// flag's value is a value, and the file named after it is read, relative to
// the including file's folder; a "--" that is no value ends the flags, and
// nothing after it is expanded. A file naming itself so is a loop.
TEST_F(SettingPathTest, DashDashAndRelativePathsInAFile) {
  struct Case {
    const char* what;
    std::string file;  // sub/a
    Args args;
    std::string error;
    std::string text;
    std::int64_t n;
    Args left;
  };
  const Case cases[] = {
      {"-- as a value; the path is from the file's folder", "-text\n--\n-flagfile=b",
       {"-flagfile=DIR/sub/a"}, "", "--", 2, {}},
      {"-- ends the flags", "-n=1\n--\n-flagfile=b", {"-flagfile=DIR/sub/a", "-v"}, "", "", 1,
       {"-flagfile=b", "-v"}},
      {"a file naming itself after a -- value", "-text\n--\n-flagfile=a", {"-flagfile=DIR/sub/a"},
       "DIR/sub/a:3: invalid value \"a\" for flag -flagfile: flag file DIR/sub/a includes "
       "DIR/sub/a, which is being read: a loop",
       "--", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::mkdir((dir_ / "sub").c_str(), 0700);
    Write("sub/a", c.file);
    Write("sub/b", "-n=2");
    Write("b", "-n=3");  // not the file meant
    SetUp();
    EXPECT_EQ(Parse(c.args), InDir(c.error));
    EXPECT_EQ(*text_, c.text);
    EXPECT_EQ(*n_, c.n);
    if (c.error.empty()) {
      EXPECT_EQ(set_->Args(), c.left);
    }
  }
}

// A refused value has the same form whichever way it came: from -fromenv
// it names the variable (also when the type's parse function throws), and
// from a file the file and the line.
TEST_F(SettingPathTest, RefusedValueHasOneFormOnEveryRoute) {
  struct Case {
    const char* what;
    std::string file;
    Args args;
    Env env;
    std::string error;
  };
  const Case cases[] = {
      {"command line", "", {"-level=mid"}, {}, "invalid value \"mid\" for flag -level: no level mid"},
      {"environment", "", {"-fromenv=level"}, {{"FLAGS_level", "mid"}},
       "invalid value \"level\" for flag -fromenv: FLAGS_level: invalid value \"mid\" for flag "
       "-level: no level mid"},
      {"file", "-v\n\n-level=mid", {"-flagfile=DIR/a"}, {},
       "DIR/a:3: invalid value \"mid\" for flag -level: no level mid"},
      {"file, value on the next line", "-n\nx", {"-flagfile=DIR/a"}, {},
       "DIR/a:1: invalid value \"x\" for flag -n: strconv.ParseInt: parsing \"x\": invalid "
       "syntax"},
      {"environment from a file", "-tryfromenv=n", {"-flagfile=DIR/a"}, {{"FLAGS_n", "x"}},
       "DIR/a:1: invalid value \"n\" for flag -tryfromenv: FLAGS_n: invalid value \"x\" for flag "
       "-n: strconv.ParseInt: parsing \"x\": invalid syntax"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("a", c.file);
    SetUp();
    EXPECT_EQ(Parse(c.args, c.env), InDir(c.error));
    EXPECT_EQ(out_.Str().substr(0, out_.Str().find('\n')), InDir(c.error));
    EXPECT_EQ(*level_, "high");
  }
}

// Lines that read well but are not what they seem are refused naming the
// file and the line; a byte-order mark at the start is skipped.
TEST_F(SettingPathTest, RoughLinesOfAFile) {
  struct Case {
    const char* what;
    std::string file;
    Args args;
    std::string error;
    std::int64_t n;
  };
  const Case cases[] = {
      {"a byte-order mark", "\xEF\xBB\xBF-n=3\n-v", {"-flagfile=DIR/a"}, "", 3},
      {"a blank before =", "-v\n-n = 1", {"-flagfile=DIR/a"},
       "DIR/a:2: bad flag syntax: a blank in the flag name \"n \"", 0},
      {"a value-taking flag on the last line", "-v\n-text", {"-flagfile=DIR/a", "-n=5"},
       "DIR/a:2: flag needs an argument: -text", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("a", c.file);
    SetUp();
    EXPECT_EQ(Parse(c.args), InDir(c.error));
    EXPECT_EQ(*n_, c.n);
    EXPECT_EQ(*text_, "");
  }
}

// One budget for the whole parse: bytes, arguments and opened files count
// across every -flagfile, nested or named by the environment; each limit
// holds exactly and is refused one past it.
TEST_F(SettingPathTest, OneBudgetPerParse) {
  const std::string files = std::to_string(kMaxFlagFileOpens);
  // Bytes: files of the largest size, as many as the total allows.
  Write("big", std::string(kMaxFlagFileBytes - 1, '#') + "\n");
  Write("small", "#");
  Args at_limit;
  for (std::size_t i = 0; i < kMaxFlagFileTotalBytes / kMaxFlagFileBytes; ++i) {
    at_limit.push_back("-flagfile=DIR/big");
  }
  EXPECT_EQ(Parse(at_limit), "");
  Args past = at_limit;
  past.push_back("-fromenv=flagfile");
  EXPECT_EQ(Parse(past, {{"FLAGS_flagfile", "DIR/small"}}),
            InDir("invalid value \"flagfile\" for flag -fromenv: FLAGS_flagfile: invalid value "
                  "\"DIR/small\" for flag -flagfile: flag file DIR/small: the flag files of one "
                  "command line hold more than " +
                  std::to_string(kMaxFlagFileTotalBytes) + " bytes"));

  // Arguments, across two files.
  std::string lines;
  for (std::size_t i = 1; i < kMaxFlagFileArgs; ++i) lines += "-v\n";
  Write("args", lines);
  Write("one", "-n=1");
  EXPECT_EQ(Parse({"-flagfile=DIR/args", "-flagfile=DIR/one"}), "");
  EXPECT_EQ(*n_, 1);
  Write("args", lines + "-v\n");
  EXPECT_EQ(Parse({"-flagfile=DIR/args", "-flagfile=DIR/one"}),
            InDir("invalid value \"DIR/one\" for flag -flagfile: flag file DIR/one: more than " +
                  std::to_string(kMaxFlagFileArgs) +
                  " arguments in the flag files of one command line"));

  // Opened files: one that names an empty file, again and again.
  Write("empty", "");
  std::string includes;
  for (std::size_t i = 1; i < kMaxFlagFileOpens; ++i) includes += "-flagfile=empty\n";
  Write("opens", includes);
  EXPECT_EQ(Parse({"-flagfile=DIR/opens"}), "");
  Write("opens", includes + "-flagfile=empty\n");
  EXPECT_EQ(Parse({"-flagfile=DIR/opens"}),
            InDir("DIR/opens:" + files +
                  ": invalid value \"empty\" for flag -flagfile: flag file DIR/empty: more than " +
                  files + " flag files opened for one command line"));
}

// In a privileged start neither a flag file nor the environment is read,
// and the refusal says why; an ordinary start reads both.
TEST_F(SettingPathTest, PrivilegedStartReadsNoFileAndNoEnvironment) {
  Write("a", "-text\nsecret line\n");
  const Env env = {{"FLAGS_text", "secret variable"}};
  {
    testing_support::ScopedPrivilegedStart privileged(true);
    EXPECT_EQ(Parse({"-flagfile=DIR/a"}),
              InDir("invalid value \"DIR/a\" for flag -flagfile: flag files are not read in a "
                    "privileged start (set-user-id, set-group-id or file capabilities)"));
    for (const char* from_env : {"fromenv", "tryfromenv"}) {
      SetUp();
      EXPECT_EQ(Parse({std::string("-") + from_env + "=text"}, env),
                "invalid value \"text\" for flag -" + std::string(from_env) +
                    ": the environment is not read in a privileged start (set-user-id, "
                    "set-group-id or file capabilities)");
    }
    EXPECT_EQ(*text_, "");
    EXPECT_EQ(out_.Str().find("secret"), std::string::npos);
  }
  testing_support::ScopedPrivilegedStart ordinary(false);
  SetUp();
  EXPECT_EQ(Parse({"-flagfile=DIR/a"}), "");
  EXPECT_EQ(*text_, "secret line");
  EXPECT_EQ(Parse({"-fromenv=text"}, env), "");
  EXPECT_EQ(*text_, "secret variable");
}

}  // namespace
}  // namespace orchard::base::flag
