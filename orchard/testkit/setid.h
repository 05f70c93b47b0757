// The common ground of a test that runs a set-id program as an ordinary
// user: the user, a directory the user may enter, and a copy of the program
// in it.
#pragma once

#include <optional>
#include <string>

#include "orchard/testkit/temp.h"
#include "orchard/testkit/user.h"

namespace orchard::testkit {

// Makes a user of the test's own (TempUser), a fresh directory (mode 0755,
// so the user reaches what is in it) and in it "program", a copy of the
// file at `source` that root owns, with the mode WriteFile gives (no set-id
// bit yet). All of it goes away with the object. Needs root and a file
// system that honours set-id bits; where either is missing, or the user
// cannot be made, Ok() is false and Why() says why, for the test to skip.
// A fault in making the directory fails the test as well. Main thread only.
class SetIdStage {
 public:
  explicit SetIdStage(const std::string& source);
  SetIdStage(const SetIdStage&) = delete;
  SetIdStage& operator=(const SetIdStage&) = delete;

  // Whether everything is in place; when not, Why() says what is missing.
  bool Ok() const { return ok_; }
  const std::string& Why() const { return why_; }

  // The user; only when Ok().
  const TempUser& User() const { return *user_; }
  // The directory and the program's copy in it; empty unless Ok().
  const std::string& Dir() const { return dir_; }
  const std::string& Program() const { return program_; }

 private:
  std::optional<TempUser> user_;
  std::optional<TempDir> temp_;
  std::string dir_;
  std::string program_;
  std::string why_;
  bool ok_ = false;
};

}  // namespace orchard::testkit
