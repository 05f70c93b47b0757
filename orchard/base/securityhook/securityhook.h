// File check points: the checks that the platform's file layer asks before
// it opens or removes a file, and the dial check kept by the network layer.
// Each check defers to a process-wide checker slot and allows whatever it is
// asked when no checker is set there.
//
// They are the one place where a program can refuse the libraries' file
// operations: every open and removal of platform/fs passes through
// CheckFileOperation, in the tool the launch logger's marker file among
// them. The start-up package installs the checks while the process
// initialises (grove::InitPackage); the tool sets no checker, so they allow
// everything, and tests set one to show that the file layer obeys it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orchard/platform/errors/errors.h"
#include "orchard/platform/fs/fs.h"
#include "orchard/platform/net/net.h"

namespace orchard::base::securityhook {

// Asks the checker in the file checker slot with the four values unchanged
// and returns its answer; none (allow) when the slot is empty. Safe from any
// thread.
platform::errors::Error CheckFileOperation(int perm, const std::string& path, std::int64_t op,
                                           const std::vector<std::string>& args);

// Asks the checker in the dial checker slot with the two values unchanged
// and returns its answer; none (allow) when the slot is empty. Safe from any
// thread.
platform::errors::Error CheckNetConnection(const std::string& network, const std::string& address);

// Puts `checker` into the file checker slot, replacing what was there;
// nullptr empties it. A checker has the shape of the platform's file hook and
// runs on whatever thread does the file operation, so it must be
// thread-safe. Nothing in the tool sets a checker: this is for tests
// and for programs that want one. Safe from any thread; a check running at
// the same time asks either the old or the new checker.
void SetFileChecker(platform::fs::FileHook checker);

// Puts `checker` into the dial checker slot, as SetFileChecker does.
void SetDialChecker(platform::net::DialHook checker);

// Installs the checks into the platform's hook slots: first
// CheckNetConnection as the network-dial hook, then CheckFileOperation as
// the file hook. A slot that is already filled stops the process with that
// slot's panic ("SetDialHook called more than once" or "SetFileHook called
// more than once"); a taken dial slot stops it before the file slot is
// touched. Idempotent: later calls do nothing. Call once while the process
// initialises, on the main thread, before other threads start.
void InitPackage();

}  // namespace orchard::base::securityhook
