#include "orchard/testkit/limits.h"

#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace orchard::testkit {
namespace {

// A user id and group id without an account or group, looked up downwards
// from a high number that account tools do not hand out by default.
bool FindUnusedId(uid_t* id) {
  for (uid_t candidate = 59'999; candidate > 50'000; --candidate) {
    if (::getpwuid(candidate) == nullptr && ::getgrgid(candidate) == nullptr) {
      *id = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace

bool RefuseNewThreads() {
  if (::geteuid() != 0) return false;
  uid_t id = 0;
  if (!FindUnusedId(&id)) return false;
  const struct rlimit one = {1, 1};
  // The group first: once the user id is not root, the group cannot change.
  return ::setrlimit(RLIMIT_NPROC, &one) == 0 && ::setgroups(0, nullptr) == 0 &&
         ::setgid(id) == 0 && ::setuid(id) == 0;
}

}  // namespace orchard::testkit
