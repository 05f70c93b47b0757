// A user account of the test's own, for tests that must act as a user other
// than root (running a set-id program as an ordinary user, say).
#pragma once

#include <sys/types.h>

#include <string>

namespace orchard::testkit {

// Adds a user with a group of its own, no home directory and no login
// shell (useradd), and removes both again when destroyed (userdel), also
// when the test fails. Needs root. Main thread only.
class TempUser {
 public:
  TempUser();
  ~TempUser();
  TempUser(const TempUser&) = delete;
  TempUser& operator=(const TempUser&) = delete;

  // Whether the user exists; when not, Error() says why.
  bool Ok() const { return ok_; }
  const std::string& Error() const { return error_; }

  const std::string& Name() const { return name_; }
  uid_t Uid() const { return uid_; }
  gid_t Gid() const { return gid_; }

 private:
  std::string name_;
  std::string error_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  bool ok_ = false;
};

}  // namespace orchard::testkit
