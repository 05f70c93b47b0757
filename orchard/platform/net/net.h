// The network layer: Unix-domain sockets, for talking to local services
// such as the system log, and the network-dial hook slot, which a check may
// fill while the process initialises to stand in front of every dial.
#pragma once

#include <string>

#include "orchard/platform/errors/errors.h"
#include "orchard/platform/net/unix.h"

namespace orchard::platform::net {

// A check for an outgoing connection: takes the network kind ("unix",
// "unixgram", "unixpacket", ...) and the address, returns an error to refuse
// or none to allow.
using DialHook = errors::Error (*)(const std::string& network, const std::string& address);

// Fills the process-wide network-dial hook slot with `hook`, atomically. The
// slot is filled once: a second call panics with "SetDialHook called more
// than once". Call during package initialisation, before other threads run;
// safe from any thread all the same. The network layer keeps the hook but
// does not ask it before it connects.
void SetDialHook(DialHook hook);

// The hook in the slot, or nullptr when the slot is empty. Safe from any
// thread.
DialHook CurrentDialHook();

// The panic text of a second SetDialHook.
inline constexpr const char* kDialHookSetTwice = "SetDialHook called more than once";

}  // namespace orchard::platform::net
