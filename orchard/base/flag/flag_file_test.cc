#include "orchard/base/flag/flag_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/internal/state.h"
#include "orchard/base/flag/testing_support/flag_files.h"
#include "orchard/base/flag/testing_support/sets.h"
#include "orchard/base/flag_testing/catch_exit.h"
#include "orchard/base/flag_testing/flag_saver.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/io/io.h"
#include "orchard/testkit/temp.h"

namespace orchard::base::flag {
namespace {

using Args = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

// The flag-file set over a folder of files; a relative path in a case's
// arguments is written as "DIR/" + path.
class FlagFileTest : public testing_support::FlagFileSetTest {
 protected:
  void Write(const Files& files) {
    for (const auto& [name, content] : files) {
      std::string path = dir_ / name;
      std::string folder = path.substr(0, path.rfind('/'));
      ::mkdir(folder.c_str(), 0700);
      testkit::WriteFile(path, content);
    }
  }
};

// Files that parse: their arguments stand where -flagfile stood.
TEST_F(FlagFileTest, ArgumentsStandInItsPlace) {
  struct Case {
    const char* what;
    Files files;
    Args args;
    std::string text;
    std::int64_t n;
    bool v;
    Args left;
  };
  const Case cases[] = {
      {"one a line, blanks at the ends taken off, comments and blank lines skipped",
       {{"a", "# a comment\n\n  -text=a b # not a comment  \n\t-n=3\r\n   # indented comment\n-v"}},
       {"-flagfile=DIR/a"}, "a b # not a comment", 3, true, {}},
      {"vertical tabs and form feeds at the ends taken off too, kept inside",
       {{"a", "\v\f-text=a\vb\f\v\n\f\v\n\f-n=6\v"}}, {"-flagfile=DIR/a"}, "a\vb", 6, false,
       {}},
      {"no line end at the end", {{"a", "-n=4"}}, {"-flagfile", "DIR/a"}, "", 4, false, {}},
      {"an empty file", {{"a", ""}}, {"--flagfile=DIR/a", "-n=1"}, "", 1, false, {}},
      {"later arguments override the file, the file overrides earlier ones",
       {{"a", "-n=2\n-text=file"}}, {"-n=1", "-text=cmd", "-flagfile=DIR/a", "-n=3"}, "file", 3,
       false, {}},
      {"a flag and its value on two lines", {{"a", "-text\nvalue\n-n\n5"}}, {"-flagfile=DIR/a"},
       "value", 5, false, {}},
      {"nested files, relative to the including file",
       {{"a", "-flagfile=sub/b\n-n=1"}, {"sub/b", "-text=b\n--flagfile\nc"}, {"sub/c", "-v"}},
       {"-flagfile=DIR/a"}, "b", 1, true, {}},
      {"the same file twice, not nested, is no loop", {{"a", "-n=1"}, {"b", "-flagfile=a\n-flagfile=a"}},
       {"-flagfile=DIR/b"}, "", 1, false, {}},
      {"a line that is no flag ends the flags there",
       {{"a", "-n=1\nrest\n-n=2"}}, {"-flagfile=DIR/a", "-v"}, "", 1, false, {"rest", "-n=2", "-v"}},
      {"after --, lines are arguments and are not expanded",
       {{"a", "--\n-flagfile=nowhere"}}, {"-flagfile=DIR/a"}, "", 0, false, {"-flagfile=nowhere"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeSet();
    Write(c.files);
    platform::errors::Error err = set_->Parse(InDir(c.args));
    EXPECT_FALSE(err) << err.Message();
    EXPECT_EQ(*text_, c.text);
    EXPECT_EQ(*n_, c.n);
    EXPECT_EQ(*v_, c.v);
    EXPECT_EQ(set_->Args(), c.left);
    for (const auto& [name, content] : c.files) testkit::RemoveAll(dir_ / name);
  }
}

// Files that are refused: the error is that of the -flagfile that names
// the file, and one in a file names the file and the line that holds it.
TEST_F(FlagFileTest, RefusedFiles) {
  struct Case {
    const char* what;
    Files files;
    std::string arg;    // the path given to -flagfile
    std::string error;  // the whole message
  };
  const std::string big(kMaxFlagFileBytes + 1, '#');
  const Case cases[] = {
      {"a missing file", {}, "DIR/none",
       "invalid value \"DIR/none\" for flag -flagfile: open DIR/none: No such file or directory"},
      {"a missing nested file", {{"a", "-flagfile=none"}}, "DIR/a",
       "DIR/a:1: invalid value \"none\" for flag -flagfile: open DIR/none: No such file or "
       "directory"},
      {"a file that includes itself", {{"a", "-flagfile=a"}}, "DIR/a",
       "DIR/a:1: invalid value \"a\" for flag -flagfile: flag file DIR/a includes DIR/a, which is "
       "being read: a loop"},
      {"a loop of three", {{"a", "-flagfile=b"}, {"b", "-flagfile=./c"}, {"c", "-n=1\n-flagfile=a"}},
       "DIR/a",
       "DIR/./c:2: invalid value \"a\" for flag -flagfile: flag file DIR/./c includes DIR/./a, "
       "which is being read: a loop"},
      {"a folder", {{"d/x", ""}}, "DIR/d",
       "invalid value \"DIR/d\" for flag -flagfile: flag file DIR/d: not a regular file"},
      {"-flagfile on the last line: the value is not taken from after the file",
       {{"a", "-n=1\n-flagfile\n# no path"}}, "DIR/a",
       "DIR/a:2: flag needs an argument: -flagfile"},
      {"a file too large", {{"a", big}}, "DIR/a",
       "invalid value \"DIR/a\" for flag -flagfile: flag file DIR/a: larger than " +
           std::to_string(kMaxFlagFileBytes) + " bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeSet();
    Write(c.files);
    platform::errors::Error err = set_->Parse({"-flagfile=" + InDir(c.arg), "-n=9"});
    ASSERT_TRUE(err);
    std::string want = InDir(c.error);
    EXPECT_EQ(err.Message(), want);
    EXPECT_EQ(out_.Str().substr(0, want.size() + 1), want + "\n");
    EXPECT_NE(*n_, 9);
    for (const auto& [name, content] : c.files) testkit::RemoveAll(dir_ / name);
    testkit::RemoveAll(dir_ / "d");
  }
}

// A path or a name that holds a control character, an invisible blank or
// a blank at an end is shown escaped, in quotes, wherever a message names
// it; a blank inside a name in a file, also a carriage return or a
// non-ASCII blank, is refused.
TEST_F(FlagFileTest, MessagesShowHiddenCharacters) {
  struct Case {
    const char* what;
    Files files;
    Args args;
    std::string error;  // the whole message
  };
  const Case cases[] = {
      {"a path with a line end", {}, {"-flagfile=DIR/no\nsuch"},
       "invalid value \"DIR/no\\nsuch\" for flag -flagfile: open \"DIR/no\\nsuch\": No such "
       "file or directory"},
      {"an error in a file whose path has a line end", {{"p\nq", "-n=abc"}},
       {"-flagfile=DIR/p\nq"},
       "\"DIR/p\\nq\":1: invalid value \"abc\" for flag -n: strconv.ParseInt: parsing \"abc\": "
       "invalid syntax"},
      {"a carriage return in a name in a file", {{"cr", "-te\rxt=1"}}, {"-flagfile=DIR/cr"},
       "DIR/cr:1: bad flag syntax: a blank in the flag name \"te\\rxt\""},
      {"a no-break space in a name in a file", {{"nbsp", "-root\xc2\xa0=x"}},
       {"-flagfile=DIR/nbsp"},
       "DIR/nbsp:1: bad flag syntax: a blank in the flag name \"root\\u00a0\""},
      {"a NUL byte in an undefined name", {{"nul", std::string("-te\0xt=1", 8)}},
       {"-flagfile=DIR/nul"}, "DIR/nul:1: flags provided but not defined: -\"te\\x00xt\""},
      {"a trailing blank in an undefined name on the command line", {}, {"-root =x"},
       "flags provided but not defined: -\"root \""},
      {"an escape character in an undefined name on the command line", {}, {"-te\x1bxt"},
       "flags provided but not defined: -\"te\\x1bxt\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeSet();
    Write(c.files);
    platform::errors::Error err = set_->Parse(InDir(c.args));
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Message(), InDir(c.error));
    for (const auto& [name, content] : c.files) testkit::RemoveAll(dir_ / name);
  }
  MakeSet();
  const std::string fifo = dir_ / "fi\x1b" "fo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  platform::errors::Error err = set_->Parse({"-flagfile=" + fifo});
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(), InDir("invalid value \"DIR/fi\\x1bfo\" for flag -flagfile: flag file "
                                 "\"DIR/fi\\x1bfo\": not a regular file"));
}

// An undefined name in a file is reported with the file and the line
// that hold it; those on the command line as they always are.
TEST_F(FlagFileTest, UndefinedNamesNameTheirPlace) {
  Write({{"u", "-n=1\n-nosuch=1\n-other"}});
  const struct {
    Args args;
    std::string error;
  } cases[] = {
      {{"-flagfile=DIR/u"},
       "DIR/u:2: flags provided but not defined: -nosuch; DIR/u:3: flags provided but not "
       "defined: -other"},
      {{"-x", "-y", "-flagfile=DIR/u", "-z"},
       "flags provided but not defined: -x -y; DIR/u:2: flags provided but not defined: -nosuch; "
       "DIR/u:3: flags provided but not defined: -other; flags provided but not defined: -z"},
      {{"-x", "-y"}, "flags provided but not defined: -x -y"},
  };
  for (const auto& c : cases) {
    MakeSet();
    platform::errors::Error err = set_->Parse(InDir(c.args));
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Message(), InDir(c.error));
  }
}

// A chain of files deeper than the limit is refused, naming the file that
// would go one deeper, at the line that names it.
TEST_F(FlagFileTest, DepthIsLimited) {
  MakeSet();
  for (std::size_t i = 0; i <= kMaxFlagFileDepth; ++i) {
    testkit::WriteFile(dir_ / std::to_string(i), "-flagfile=" + std::to_string(i + 1));
  }
  platform::errors::Error err = set_->Parse({"-flagfile=" + (dir_ / "0")});
  ASSERT_TRUE(err);
  const std::string last = std::to_string(kMaxFlagFileDepth);
  EXPECT_EQ(err.Message(), (dir_ / std::to_string(kMaxFlagFileDepth - 1)) +
                               ":1: invalid value \"" + last +
                               "\" for flag -flagfile: flag file " + (dir_ / last) +
                               ": included more than " + last + " files deep");
  // The deepest file allowed is read.
  testkit::WriteFile(dir_ / std::to_string(kMaxFlagFileDepth - 1), "-n=5");
  MakeSet();
  EXPECT_FALSE(set_->Parse({"-flagfile=" + (dir_ / "0")}));
  EXPECT_EQ(*n_, 5);
}

// A pipe is refused without waiting for a writer.
TEST_F(FlagFileTest, PipeIsRefusedAtOnce) {
  MakeSet();
  std::string fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  platform::errors::Error err = set_->Parse({"-flagfile=" + fifo});
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(), "invalid value \"" + fifo + "\" for flag -flagfile: flag file " + fifo +
                               ": not a regular file");
}

// The flag is only where a program asks for it (a set without
// EnableFlagFiles knows no -flagfile), and it is the library's own, so -help
// does not list it.
TEST(FlagFileOptInTest, OnlyWhereAsked) {
  platform::io::StringWriter out;
  std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
  set->SetOutput(&out);
  EXPECT_EQ(set->Lookup("flagfile"), nullptr);
  platform::errors::Error err = set->Parse({"-flagfile=x"});
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(), "flags provided but not defined: -flagfile");
  EnableFlagFiles(*set);
  ASSERT_NE(set->Lookup("flagfile"), nullptr);
  EXPECT_EQ(set->Lookup("flagfile")->import_path, "orchard/base/flag");
  EXPECT_FALSE(set->Lookup("flagfile")->important);
}

// On a set that exits on errors, a refused file ends the process with
// status 2.
TEST(FlagFileExitTest, MissingFileExitsWithStatusTwo) {
  testkit::TempDir dir;
  platform::io::StringWriter out;
  std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorExit);
  set->SetOutput(&out);
  EnableFlagFiles(*set);
  EXPECT_EQ(flag_testing::CatchExit([&] { (void)set->Parse({"-flagfile=" + (dir / "none")}); }),
            std::optional<int>(2));
  EXPECT_EQ(out.Str().substr(0, out.Str().find('\n')),
            "invalid value \"" + (dir / "none") + "\" for flag -flagfile: open " + (dir / "none") +
                ": No such file or directory");
}

// On CommandLine, undefok (given in the file too) tolerates names that the
// file gives.
class FlagFileCommandLineTest : public testing_support::CommandLineTest {};

TEST_F(FlagFileCommandLineTest, UndefokToleratesNamesFromTheFile) {
  std::vector<std::string>& undefok = *internal::PackageState().undef_ok;
  const std::vector<std::string> undefok_before = undefok;
  testkit::TempDir dir;
  testkit::WriteFile(dir / "a", "-undefok=zz\n-zz=1\n-n=6");
  EnableFlagFiles();
  std::int64_t* n = CommandLine().Int("n", 0, "a number");
  EXPECT_EQ(flag_testing::CatchExit([&] {
              EXPECT_FALSE(CommandLine().Parse({"-flagfile=" + (dir / "a")}));
            }),
            std::nullopt);
  EXPECT_EQ(*n, 6);
  undefok = undefok_before;
}

// A FlagSaver puts -flagfile back without reading any file again: the
// set's arguments stay as they are.
TEST(FlagFileSaverTest, RestoringReadsNoFile) {
  testkit::TempDir dir;
  testkit::WriteFile(dir / "a", "-n=1");
  testkit::WriteFile(dir / "b", "-n=3");
  flag_testing::FlagSaver outer;
  EnableFlagFiles();
  std::int64_t* n = CommandLine().Int("n", 0, "a number");
  EXPECT_FALSE(CommandLine().Parse({"-flagfile=" + (dir / "a")}));
  {
    flag_testing::FlagSaver saver;
    EXPECT_FALSE(CommandLine().Parse({"-flagfile=" + (dir / "b")}));
    EXPECT_EQ(*n, 3);
    testkit::WriteFile(dir / "a", "-n=2\nextra");
  }
  EXPECT_EQ(*n, 1);
  EXPECT_EQ(CommandLine().Lookup("flagfile")->value->String(), dir / "a");
  EXPECT_EQ(std::count(CommandLine().Args().begin(), CommandLine().Args().end(), "extra"), 0);
}

}  // namespace
}  // namespace orchard::base::flag
