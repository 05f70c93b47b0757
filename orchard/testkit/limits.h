// Process limits for tests that show what code does when the system refuses
// it something.
#pragma once

namespace orchard::testkit {

// Makes every later thread or process start of the calling process fail
// (clone returns EAGAIN), as a process limit of one does for an ordinary
// user: sets RLIMIT_NPROC to 1, drops the supplementary groups and takes on
// a user and group id that no account has, made of the process id so that
// no other process (another test doing this at the same time included)
// counts against the limit, and no privilege lifts it. Irreversible: for a forked
// child (RunInChild) or a child about to exec only. Returns true when all of
// it took; false when the process is not root (only root can take on another
// user id), no unused id is found (both change nothing) or a step failed.
// Async-signal unsafe (reads the account database): call before any other
// thread exists.
bool RefuseNewThreads();

// True in a build with AddressSanitizer or ThreadSanitizer, whose runtimes
// reserve terabytes of address space at start: such a program cannot even
// start under an address-space limit, so tests of one skip there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizerReservesAddressSpace = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitizerReservesAddressSpace = true;
#else
inline constexpr bool kSanitizerReservesAddressSpace = false;
#endif
#else
inline constexpr bool kSanitizerReservesAddressSpace = false;
#endif

}  // namespace orchard::testkit
