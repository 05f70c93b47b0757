// The launch logger's settings, handed to it as a value when it starts: the
// relay and system log it sends a launch record to, the folder of its daily
// marker, and the sources it reads a launch's facts from (host name, clock,
// ids, arguments) and dials its sockets with. The start-up function passes
// Settings::Defaults(); a test passes its own, to point the logger at its
// own directory, sockets and clock without touching the host's.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "orchard/platform/errors/errors.h"
#include "orchard/platform/net/unix.h"

namespace orchard::base::toollog {

// Connects a socket of `kind` to `path`; the form of net::DialUnix.
using DialFunc = std::function<platform::errors::Error(
    platform::net::SocketKind kind, const std::string& path, platform::net::UnixConn* conn)>;

// Everything the launch logger takes as given. A plain value: the logger's
// background task keeps a copy of its own, so the caller may change or drop
// its settings once the logger started. The sources are called from the
// thread that runs the logger's step, which for the background work is the
// logger's own task.
struct Settings {
  // The deadline of every socket write, counted from just before the write.
  std::chrono::nanoseconds write_timeout = std::chrono::seconds(1);
  // The system log socket paths, tried in this order for each socket kind.
  std::vector<std::string> syslog_endpoints = {"/dev/log", "/var/run/syslog"};
  // The relay's socket: a path relative to the working directory (the "@"
  // is an ordinary character).
  std::string kiln_address = "@grove-toollogger-kiln";
  // Host names ending with one of these belong to the makers' corporate
  // networks, where the relay takes the records.
  std::vector<std::string> corp_domain_suffixes = {".corp.orchard.example",
                                                   ".prod.orchard.example"};
  // The folder that holds the per-user marker directories.
  std::string marker_base = "/tmp";
  // The system log priority: facility 4 (security/authorisation) * 8 +
  // severity 6 (informational).
  int priority = 38;

  std::function<std::string()> host_name;
  std::function<std::chrono::system_clock::time_point()> now;
  std::function<unsigned()> uid;  // the real user id
  // Whether the process may hold rights its user does not have (a set-id
  // program): the logger then does nothing at all.
  std::function<bool()> privileged;
  std::function<std::vector<std::string>()> args;
  std::function<int()> pid;
  DialFunc dial;

  // The program's settings: the fixed values above, with the operating
  // system's host name, the wall clock, the process's ids, privilege and
  // arguments, and net::DialUnix.
  static Settings Defaults();
};

}  // namespace orchard::base::toollog
