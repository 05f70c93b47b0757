#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "orchard/base/securityhook/securityhook.h"
#include "orchard/platform/fs/fs.h"
#include "orchard/platform/net/net.h"
#include "orchard/platform/panic/panic.h"

namespace orchard::base::securityhook {
namespace {

using platform::errors::Error;

struct FileCall {
  int perm;
  std::string path;
  std::int64_t op;
  std::vector<std::string> args;
};
std::vector<FileCall>* const kFileCalls = new std::vector<FileCall>();

Error RefuseFiles(int perm, const std::string& path, std::int64_t op,
                  const std::vector<std::string>& args) {
  kFileCalls->push_back({perm, path, op, args});
  return platform::errors::New("marker files are off limits");
}

Error OtherFileHook(int, const std::string&, std::int64_t, const std::vector<std::string>&) {
  return {};
}
Error OtherDialHook(const std::string&, const std::string&) { return {}; }

std::string ScratchPath() {
  const char* base = std::getenv("TMPDIR");
  return std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/securityhook_test." +
         std::to_string(::getpid());
}

TEST(InitPackageTest, InstallsBothChecksOnce) {
  InitPackage();
  InitPackage();  // idempotent: no second filling, so no panic
  EXPECT_EQ(platform::net::CurrentDialHook(), &CheckNetConnection);
  EXPECT_EQ(platform::fs::CurrentFileHook(), &CheckFileOperation);
}

TEST(InitPackageTest, FileLayerAsksTheInstalledCheck) {
  InitPackage();
  kFileCalls->clear();  // what an earlier run of the test recorded
  const std::string path = ScratchPath();
  platform::fs::File file;

  // No checker: the marker file's open goes through.
  ASSERT_FALSE(platform::fs::OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC, 0600, &file));
  EXPECT_FALSE(file.Close());

  SetFileChecker(RefuseFiles);
  EXPECT_EQ(platform::fs::OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC, 0600, &file).Message(),
            "open " + path + ": marker files are off limits");
  EXPECT_EQ(platform::fs::Remove(path).Message(),
            "remove " + path + ": marker files are off limits");
  SetFileChecker(nullptr);

  ASSERT_EQ(kFileCalls->size(), 2u);
  EXPECT_EQ((*kFileCalls)[0].perm, 2);
  EXPECT_EQ((*kFileCalls)[0].op, 2);
  EXPECT_EQ((*kFileCalls)[1].perm, 4);
  EXPECT_EQ((*kFileCalls)[1].op, 4);
  for (const FileCall& call : *kFileCalls) {
    EXPECT_EQ(call.path, path);
    EXPECT_TRUE(call.args.empty());
  }
  EXPECT_FALSE(platform::fs::Remove(path)) << "the refused removal must have left the file";
}

// Each child below runs in a fresh process (threadsafe style), so the slots
// it fills first are empty whatever this process installed. A panic leaving
// a noexcept function is uncaught, as in a program.

// Runs InitPackage; when it panics, first ends the process with status 3 if
// `slot_untouched` is false, then lets the panic go on.
void InitThenCheck(bool (*slot_untouched)()) {
  try {
    InitPackage();
  } catch (const platform::panic::Panic&) {
    if (!slot_untouched()) std::_Exit(3);
    throw;
  }
}

void InitWithDialSlotTaken() noexcept {
  platform::net::SetDialHook(OtherDialHook);
  InitThenCheck([] { return platform::fs::CurrentFileHook() == nullptr; });
}

void InitWithFileSlotTaken() noexcept {
  platform::fs::SetFileHook(OtherFileHook);
  InitThenCheck([] { return platform::fs::CurrentFileHook() == &OtherFileHook; });
}

TEST(InitPackageDeathTest, TakenSlotStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(InitWithDialSlotTaken(), ::testing::ExitedWithCode(2),
              "^panic: SetDialHook called more than once\n$");
  EXPECT_EXIT(InitWithFileSlotTaken(), ::testing::ExitedWithCode(2),
              "^panic: SetFileHook called more than once\n$");
}

}  // namespace
}  // namespace orchard::base::securityhook
