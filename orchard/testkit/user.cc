#include "orchard/testkit/user.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <string>

#include "orchard/testkit/child.h"

namespace orchard::testkit {
namespace {

ChildResult AddUser(const std::string& name) {
  return RunProgram({"useradd", "--no-create-home", "--user-group", "--shell", "/usr/sbin/nologin",
                     name});
}

}  // namespace

TempUser::TempUser() : name_("orchard_t" + std::to_string(::getpid())) {
  ChildResult added = AddUser(name_);
  // A user of this name that a killed test run left behind (the same
  // process id, long ago) is removed and made anew.
  if (added.status == 9) {
    (void)RunProgram({"userdel", name_});
    added = AddUser(name_);
  }
  if (added.status != 0) {
    error_ = "useradd " + name_ + " ended with status " + std::to_string(added.status) + ": " +
             added.err;
    return;
  }
  const passwd* entry = ::getpwnam(name_.c_str());
  if (entry == nullptr) {
    error_ = "useradd made " + name_ + " but it cannot be looked up";
    (void)RunProgram({"userdel", name_});
    return;
  }
  uid_ = entry->pw_uid;
  gid_ = entry->pw_gid;
  ok_ = true;
}

TempUser::~TempUser() {
  if (!ok_) return;
  ChildResult removed = RunProgram({"userdel", name_});
  if (removed.status != 0) {
    ADD_FAILURE() << "userdel " << name_ << " ended with status " << removed.status << ": "
                  << removed.err;
  }
}

}  // namespace orchard::testkit
