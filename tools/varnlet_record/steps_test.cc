// The recorder's step writer: pauses, the stream ends it holds back, and the
// order of what it writes.
#include "tools/varnlet_record/steps.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <string>

#include "orchard/testkit/temp.h"

namespace tools::varnlet_record {
namespace {

namespace testkit = orchard::testkit;
using std::chrono::milliseconds;

// The transcript a StepWriter leaves, the command having exited with 0.
class StepsTest : public testing::Test {
 protected:
  StepsTest() {
    EXPECT_FALSE(orchard::platform::fs::BeginReplace(file_, 0666, &replacement_));
  }

  std::string Ended(StepWriter& steps, Clock::time_point end, int status = 0) {
    EXPECT_FALSE(steps.End(end, status));
    EXPECT_FALSE(replacement_.Commit());
    return testkit::ReadFile(file_);
  }

  testkit::TempDir dir_;
  const std::string file_ = dir_ / "t.jsonl";
  orchard::platform::fs::Replacement replacement_;
  const Clock::time_point t0_ = Clock::now();
};

// A stream's end settled before the command's is a close step in its place,
// before the writes that came after it.
TEST_F(StepsTest, EndLongBeforeTheCommandsIsACloseStepInOrder) {
  StepWriter steps(replacement_, t0_);
  steps.Write(t0_ + milliseconds(10), 1, "a\n");
  steps.Close(t0_ + milliseconds(20), 1);
  EXPECT_EQ(steps.UntilSettled(t0_ + milliseconds(20)), milliseconds(50));
  EXPECT_EQ(steps.UntilSettled(t0_ + milliseconds(60)), milliseconds(10));
  steps.Write(t0_ + milliseconds(30), 2, "b\n");
  steps.Settle(t0_ + milliseconds(60));  // not yet
  steps.Settle(t0_ + milliseconds(70));
  EXPECT_EQ(steps.UntilSettled(t0_ + milliseconds(70)), std::nullopt);
  EXPECT_EQ(Ended(steps, t0_ + milliseconds(500)),
            "{\"sleep_ms\":10}\n{\"out\":\"a\\n\"}\n{\"sleep_ms\":10}\n{\"close\":\"stdout\"}\n"
            "{\"sleep_ms\":10}\n{\"err\":\"b\\n\"}\n{\"sleep_ms\":470}\n{\"exit\":0}\n");
}

// A stream's end within kCloseGrace of the command's is the ending's doing:
// no close step, and what came after it is kept.
TEST_F(StepsTest, EndJustBeforeTheCommandsIsNoStep) {
  StepWriter steps(replacement_, t0_);
  steps.Close(t0_, 1);
  steps.Write(t0_ + milliseconds(1), 2, "b");
  EXPECT_EQ(Ended(steps, t0_ + milliseconds(40)),
            "{\"sleep_ms\":1}\n{\"err\":\"b\"}\n{\"sleep_ms\":39}\n{\"exit\":0}\n");
}

// What is held behind a stream's end is bounded: past kMaxHeld bytes the end
// is written as a close step at once.
TEST_F(StepsTest, HeldWritesAreBounded) {
  StepWriter steps(replacement_, t0_);
  steps.Close(t0_, 1);
  const std::string chunk(kMaxWriteStep, 'x');
  for (std::size_t held = 0; held <= StepWriter::kMaxHeld; held += chunk.size()) {
    steps.Write(t0_, 2, chunk);
  }
  EXPECT_EQ(steps.UntilSettled(t0_), std::nullopt);
  const std::string text = Ended(steps, t0_);
  EXPECT_TRUE(text.starts_with("{\"close\":\"stdout\"}\n{\"err\":\"xxx")) << text.substr(0, 40);
}

// Streams that end well after the command (a descendant holds them): the
// writes that came after the command's end are written just before its
// ending, the ending comes at the command's end, and a hold step covers the
// time to the later stream's end. A stream's end just before the command's
// is the ending's doing; one long before is a close step.
TEST_F(StepsTest, StreamsEndingAfterTheCommandAreAHoldStep) {
  StepWriter steps(replacement_, t0_);
  steps.Write(t0_ + milliseconds(10), 1, "x\n");
  steps.Close(t0_ + milliseconds(20), 2);
  steps.Write(t0_ + milliseconds(90), 1, "y\n");
  steps.Close(t0_ + milliseconds(99), 1);
  steps.Exited(t0_ + milliseconds(100));
  EXPECT_EQ(steps.UntilSettled(t0_ + milliseconds(100)), std::nullopt);
  steps.Write(t0_ + milliseconds(400), 1, "late\n");
  steps.Close(t0_ + milliseconds(700), 1);
  EXPECT_EQ(Ended(steps, t0_ + milliseconds(1100), 3 << 8),
            "{\"sleep_ms\":10}\n{\"out\":\"x\\n\"}\n{\"sleep_ms\":10}\n{\"close\":\"stderr\"}\n"
            "{\"sleep_ms\":70}\n{\"out\":\"y\\n\"}\n{\"sleep_ms\":10}\n{\"out\":\"late\\n\"}\n"
            "{\"exit\":3}\n{\"hold_ms\":1000}\n");
}

// The hold step comes only when the streams ended more than kCloseGrace
// after the command; its length is rounded from the start as the pauses
// are, and kept within what a transcript takes.
TEST_F(StepsTest, HoldStepOnlyPastTheGrace) {
  using std::chrono::microseconds;
  struct Case {
    microseconds exited;  // after the start
    microseconds after;   // the streams' end after the command's
    std::string ending;
  };
  const Case cases[] = {
      {microseconds(0), microseconds(0), "{\"exit\":0}\n"},
      {microseconds(0), kCloseGrace, "{\"exit\":0}\n"},
      {microseconds(0), kCloseGrace + microseconds(1), "{\"exit\":0}\n{\"hold_ms\":50}\n"},
      {microseconds(400), microseconds(80200), "{\"exit\":0}\n{\"hold_ms\":81}\n"},
      {microseconds(0), std::chrono::hours(2), "{\"exit\":0}\n{\"hold_ms\":3600000}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after.count());
    testkit::TempDir dir;
    orchard::platform::fs::Replacement file;
    ASSERT_FALSE(orchard::platform::fs::BeginReplace(dir / "t.jsonl", 0666, &file));
    StepWriter steps(file, t0_);
    steps.Exited(t0_ + c.exited);
    steps.Close(t0_ + c.exited + c.after, 1);
    EXPECT_FALSE(steps.End(t0_ + c.exited + c.after, 0));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(testkit::ReadFile(dir / "t.jsonl"), c.ending);
  }
}

}  // namespace
}  // namespace tools::varnlet_record
