#include "orchard/testkit/limits.h"

#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace orchard::testkit {
namespace {

// A user id and group id without an account or group, of this process
// alone: the search starts from a number made of the process id, far above
// the ids that account tools hand out, so that two tests that do this at
// the same time (CTest runs them in parallel) never share a user, whose
// process limit would then count the other's processes.
bool FindUnusedId(uid_t* id) {
  constexpr uid_t kBase = 1'500'000'000;
  const uid_t start = kBase + static_cast<uid_t>(::getpid());
  for (uid_t candidate = start; candidate > start - 1000; --candidate) {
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
