/*
 * Checks that both check functions allow everything while their slots are empty, and otherwise
 * pass their arguments to the installed checker and return its answer. The test checkers write to
 * one shared record and answer with one shared error, which a test can change between calls. The
 * slots belong to the whole process, so the fixture empties them around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orchard/base/securityhook/securityhook.h"

namespace orchard::base::securityhook {
namespace {

using platform::errors::Error;

// What the test checkers last saw, and the error they answer with (none to
// allow). Only the test's own thread calls them.
struct Seen {
  int perm = 0;
  std::string path;
  std::int64_t op = 0;
  std::vector<std::string> args;
  std::string network;
  std::string address;
  // Counts calls to both checkers together, so a test can also tell that neither ran.
  int calls = 0;
};
// Never deleted, so no destructor runs at exit while a checker could still use it.
Seen* const kSeen = new Seen();
Error* const kAnswer = new Error();

// The whole record is replaced, which clears the dial fields; the old count is read before the
// assignment, so it carries on.
Error RecordFile(int perm, const std::string& path, std::int64_t op,
                 const std::vector<std::string>& args) {
  *kSeen = {perm, path, op, args, "", "", kSeen->calls + 1};
  return *kAnswer;
}

Error RecordDial(const std::string& network, const std::string& address) {
  *kSeen = {0, "", 0, {}, network, address, kSeen->calls + 1};
  return *kAnswer;
}

// Starts each test with empty checker slots and a fresh record.
class CheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFileChecker(nullptr);
    SetDialChecker(nullptr);
    *kSeen = Seen();
    *kAnswer = Error();
  }
  // Leaves no test checker installed for code that runs later in the process.
  void TearDown() override { SetUp(); }
};

TEST_F(CheckTest, EmptySlotsAllowEverything) {
  EXPECT_FALSE(CheckFileOperation(2, "/tmp/x", 2, {}));
  EXPECT_FALSE(CheckFileOperation(4, "", 4, {"extra"}));
  EXPECT_FALSE(CheckNetConnection("unix", "@grove-toollogger-kiln"));
}

TEST_F(CheckTest, FileCheckerGetsTheValuesUnchangedAndDecides) {
  SetFileChecker(RecordFile);
  // Values outside the codes the file layer uses still pass through as they are.
  EXPECT_FALSE(CheckFileOperation(7, "rel//path/../x", -3, {"a", ""}));
  EXPECT_EQ(kSeen->perm, 7);
  EXPECT_EQ(kSeen->path, "rel//path/../x");
  EXPECT_EQ(kSeen->op, -3);
  EXPECT_EQ(kSeen->args, (std::vector<std::string>{"a", ""}));

  *kAnswer = platform::errors::New("not here");
  Error refusal = CheckFileOperation(2, "/tmp/x", 2, {});
  EXPECT_EQ(refusal, *kAnswer) << "the checker's own error, not a copy of its text";

  SetFileChecker(nullptr);
  EXPECT_FALSE(CheckFileOperation(2, "/tmp/x", 2, {}));
  // The allowed and the refused call count; the one after the slot was emptied never reached the
  // checker.
  EXPECT_EQ(kSeen->calls, 2);
}

TEST_F(CheckTest, DialCheckerGetsTheValuesUnchangedAndDecides) {
  SetDialChecker(RecordDial);
  EXPECT_FALSE(CheckNetConnection("unixpacket", "/var/run/syslog"));
  EXPECT_EQ(kSeen->network, "unixpacket");
  EXPECT_EQ(kSeen->address, "/var/run/syslog");

  *kAnswer = platform::errors::New("no dialing");
  // The checker reads the answer at each call, so it now refuses without being installed again.
  EXPECT_EQ(CheckNetConnection("unix", "x"), *kAnswer);

  SetDialChecker(nullptr);
  EXPECT_FALSE(CheckNetConnection("unix", "x"));
  EXPECT_EQ(kSeen->calls, 2);
}

// The answer is a refusal, so a check that used the other slot would show up both as an error and
// in the count.
TEST_F(CheckTest, SlotsAreIndependent) {
  *kAnswer = platform::errors::New("refused");
  SetFileChecker(RecordFile);
  EXPECT_FALSE(CheckNetConnection("unix", "x"));
  SetFileChecker(nullptr);
  SetDialChecker(RecordDial);
  EXPECT_FALSE(CheckFileOperation(1, "f", 2, {}));
  EXPECT_EQ(kSeen->calls, 0);
}

}  // namespace
}  // namespace orchard::base::securityhook
