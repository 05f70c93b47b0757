#include "orchard/platform/process/signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>

namespace orchard::platform::process {
namespace {

// The signals whose default action ends a process, and those whose default
// action does not.
TEST(SignalsTest, SignalEndsProcessKnowsTheDefaultActions) {
  for (const int s : {SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGKILL, SIGSEGV, SIGPIPE, SIGTERM, SIGUSR1,
                      SIGRTMIN, SIGRTMAX}) {
    EXPECT_TRUE(SignalEndsProcess(s)) << s;
  }
  for (const std::int64_t s : {std::int64_t{0}, std::int64_t{SIGCHLD}, std::int64_t{SIGCONT},
                               std::int64_t{SIGSTOP}, std::int64_t{SIGTSTP}, std::int64_t{SIGTTIN},
                               std::int64_t{SIGTTOU}, std::int64_t{SIGURG}, std::int64_t{SIGWINCH},
                               std::int64_t{SIGRTMAX + 1}, std::int64_t{-9}, INT64_MAX}) {
    EXPECT_FALSE(SignalEndsProcess(s)) << s;
  }
}

}  // namespace
}  // namespace orchard::platform::process
