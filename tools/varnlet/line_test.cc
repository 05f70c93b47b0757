#include "tools/varnlet/line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tools::varnlet {
namespace {

using outputmessage::OutputMessage;

constexpr std::string_view kShort = R"({"version":"0.0.1","body":"b","timestamp":"1970-01-01T00:00:00Z"})";

OutputMessage Short() { return {"0.0.1", {0, 0, 0}, "b", {}, {}}; }

// Each bend of the encoder's text, alone and after one another, on a line
// that a longer one used before.
TEST(LineTest, BendsTheEncodedText) {
  Line line;
  line.Encode(OutputMessage{"0.0.1", {0, 0, 0}, std::string(300, 'x'), {{"r", "d", 1}}, {}});
  line.Encode(Short());
  EXPECT_EQ(line.Text(), kShort);

  line.Append("\r\n");
  line.Append("and more than the room kept for an ending");
  EXPECT_EQ(line.Text(), std::string(kShort) + "\r\nand more than the room kept for an ending");

  line.Cut(kShort.size());
  line.Insert(28, "\xff");  // after the body's "b"
  EXPECT_EQ(line.Text(),
            R"({"version":"0.0.1","body":"b)"
            "\xff"
            R"(","timestamp":"1970-01-01T00:00:00Z"})");
}

// Widening a fresh line to a size far past what it held moves the rest of
// the text after the opened bytes and leaves room for the line ending.
TEST(LineTest, WidensInPlace) {
  Line line;
  line.Encode(Short());
  const std::size_t count = 100000;
  char* const opened = line.Widen(27, count);
  for (std::size_t i = 0; i < count; ++i) opened[i] = 'y';
  line.Append("\n");
  EXPECT_EQ(line.Text(), std::string(kShort.substr(0, 27)) + std::string(count, 'y') +
                             std::string(kShort.substr(27)) + "\n");
}

}  // namespace
}  // namespace tools::varnlet
