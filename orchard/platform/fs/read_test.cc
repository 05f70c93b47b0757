// The whole-file and the line-at-a-time readers.
#include "orchard/platform/fs/read.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "orchard/platform/fs/testing_support/ordinary.h"
#include "orchard/testkit/temp.h"

namespace orchard::platform::fs {
namespace {

using testkit::TempDir;
using testkit::WriteFile;

// Opens `path` for reading, or fails the test.
File OpenForReading(const std::string& path) {
  File file;
  const errors::Error err = OpenFile(path, O_RDONLY, 0, &file);
  EXPECT_FALSE(err) << err.Message();
  return file;
}

// Every line a reader gives, up to the end or its first failure.
struct Lines {
  std::vector<std::string> lines;
  errors::Error failure;
};

Lines ReadLines(LineReader& reader) {
  Lines out;
  for (;;) {
    std::string_view line;
    bool at_end = false;
    out.failure = reader.Next(&line, &at_end);
    if (out.failure || at_end) return out;
    out.lines.emplace_back(line);
  }
}

TEST(ReadAllTest, ReadsUpToTheMaximumAndNoMore) {
  TempDir dir;
  const std::string path = dir.Path() + "/f";
  struct Case {
    std::string contents;
    bool fits;
  };
  const std::string big(std::size_t{200} << 10, 'x');
  for (const Case& c : std::vector<Case>{{"", true},
                                          {"abc", true},
                                          {big, true},
                                          {big + "y", false}}) {
    SCOPED_TRACE(c.contents.size());
    WriteFile(path, c.contents);
    File file = OpenForReading(path);
    std::string text = "old";
    const errors::Error err = ReadAll(file, path, big.size(), &text);
    if (c.fits) {
      EXPECT_FALSE(err) << err.Message();
      EXPECT_EQ(text, c.contents);
    } else {
      EXPECT_EQ(err.Message(), "read " + path + ": larger than 204800 bytes");
    }
  }
}

TEST(ReadAllTest, AFailedReadIsAnError) {
  TempDir dir;
  File file = OpenForReading(dir.Path());  // a directory: read(2) fails
  std::string text;
  const errors::Error err = ReadAll(file, dir.Path(), 100, &text);
  EXPECT_EQ(err.Message(), testing_support::ErrorText("read", dir.Path(), EISDIR));
  EXPECT_EQ(err.Errno(), EISDIR);
}

TEST(LineReaderTest, SplitsAtLineFeedsWhateverTheReadSize) {
  TempDir dir;
  const std::string path = dir.Path() + "/f";
  struct Case {
    std::string contents;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"\n", {""}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\nbc\n\n\ndef", {"a", "bc", "", "", "def"}},
      {"\r\n  \n", {"\r", "  "}},
  };
  for (const Case& c : cases) {
    for (const std::size_t read_size : {1UL, 2UL, 3UL, 64UL * 1024}) {
      SCOPED_TRACE(testing::Message() << '"' << c.contents << "\" read_size " << read_size);
      WriteFile(path, c.contents);
      File file = OpenForReading(path);
      LineReader reader(file, path, 100, read_size);
      const Lines got = ReadLines(reader);
      EXPECT_FALSE(got.failure) << got.failure.Message();
      EXPECT_EQ(got.lines, c.lines);
      EXPECT_EQ(reader.LineNumber(), c.lines.size());
    }
  }
}

// A line of exactly the maximum is read; one byte more fails, naming the
// line, and so does every later call.
TEST(LineReaderTest, ALineAtTheMaximumFitsAndOneByteMoreFails) {
  TempDir dir;
  const std::string path = dir.Path() + "/f";
  for (const std::size_t read_size : {1UL, 7UL, 64UL * 1024}) {
    SCOPED_TRACE(read_size);
    WriteFile(path, "ok\n" + std::string(10, 'x') + "\n" + std::string(11, 'y') + "\nlast\n");
    File file = OpenForReading(path);
    LineReader reader(file, path, 10, read_size);
    const Lines got = ReadLines(reader);
    EXPECT_EQ(got.lines, (std::vector<std::string>{"ok", std::string(10, 'x')}));
    EXPECT_EQ(got.failure.Message(), "read " + path + ": line 3 is longer than 10 bytes");
    EXPECT_TRUE(reader.TooLong());
    EXPECT_EQ(reader.LineNumber(), 3U);
    std::string_view line;
    bool at_end = false;
    EXPECT_EQ(reader.Next(&line, &at_end), got.failure);
  }
  // The last line, without a line feed, counts the same.
  WriteFile(path, std::string(11, 'z'));
  File file = OpenForReading(path);
  LineReader reader(file, path, 10);
  EXPECT_TRUE(ReadLines(reader).failure);
  EXPECT_TRUE(reader.TooLong());
}

// Many blank lines take no more memory than one: the reader holds the
// current line and one read, and gives each blank line as it comes.
TEST(LineReaderTest, ManyBlankLinesAreReadOneByOne) {
  TempDir dir;
  const std::string path = dir.Path() + "/f";
  WriteFile(path, std::string(1 << 20, '\n') + "end");
  File file = OpenForReading(path);
  LineReader reader(file, path, 16, 4096);
  std::size_t blank = 0;
  std::string_view line;
  bool at_end = false;
  while (!reader.Next(&line, &at_end) && !at_end && line.empty()) ++blank;
  EXPECT_EQ(blank, std::size_t{1} << 20);
  EXPECT_EQ(line, "end");
}

// A file that another process truncates while it is read gives the lines
// that were still there, then its end: no signal, no error.
TEST(LineReaderTest, AFileCutShortWhileReadEndsEarly) {
  TempDir dir;
  const std::string path = dir.Path() + "/f";
  WriteFile(path, "one\ntwo\nthree\nfour\n");
  File file = OpenForReading(path);
  LineReader reader(file, path, 100, 4);
  std::string_view line;
  bool at_end = false;
  ASSERT_FALSE(reader.Next(&line, &at_end));
  EXPECT_EQ(line, "one");
  ASSERT_EQ(::truncate(path.c_str(), 10), 0);  // "one\ntwo\nth"
  const Lines rest = ReadLines(reader);
  EXPECT_FALSE(rest.failure);
  EXPECT_EQ(rest.lines, (std::vector<std::string>{"two", "th"}));
}

TEST(LineReaderTest, AFailedReadIsAnError) {
  TempDir dir;
  File file = OpenForReading(dir.Path());
  LineReader reader(file, dir.Path(), 100);
  const Lines got = ReadLines(reader);
  EXPECT_EQ(got.failure.Message(), testing_support::ErrorText("read", dir.Path(), EISDIR));
  EXPECT_FALSE(reader.TooLong());
}

}  // namespace
}  // namespace orchard::platform::fs
