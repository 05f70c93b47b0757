/*
 * Prepares a user, a directory and a program copy in that order, stopping at the first check that
 * fails with the reason in why_, and filling dir_ and program_ only once those checks have passed.
 */
#include "orchard/testkit/setid.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace orchard::testkit {

SetIdStage::SetIdStage(const std::string& source) {
  if (::geteuid() != 0) {
    why_ = "needs root to make a user and a set-id program";
    return;
  }
  user_.emplace();
  if (!user_->Ok()) {
    why_ = "no user could be made: " + user_->Error();
    return;
  }
  temp_.emplace();
  const std::string& dir = temp_->Path();
  if (dir.empty()) {
    why_ = "no directory could be made";
    return;  // TempDir has failed the test
  }
  // The user must reach the program and what the test puts beside it.
  if (::chmod(dir.c_str(), 0755) != 0) {
    why_ = "chmod " + dir + ": " + std::strerror(errno);
    ADD_FAILURE() << why_;
    return;
  }
  struct statvfs fs_info;
  if (::statvfs(dir.c_str(), &fs_info) != 0) {
    why_ = "statvfs " + dir + ": " + std::strerror(errno);
    ADD_FAILURE() << why_;
    return;
  }
  // On a nosuid mount, exec ignores set-id bits and the program would keep the caller's ids, so
  // this counts as a reason to skip, not as a test failure.
  if ((fs_info.f_flag & ST_NOSUID) != 0) {
    why_ = dir + " is on a nosuid file system";
    return;
  }
  dir_ = dir;
  program_ = dir + "/program";
  WriteFile(program_, ReadFile(source));
  ok_ = true;
}

}  // namespace orchard::testkit
