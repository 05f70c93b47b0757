// The launch logger's fixed settings, with the sources it reads the host
// name, the clock, the ids and the arguments from, in one record so that a
// test can point the logger at its own directory, sockets and clock.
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

// Everything the launch logger takes as given. The defaults are the fixed
// settings of the program; only tests change them.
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
  // The directory that holds the per-user marker directories.
  std::string marker_base = "/tmp";
  // Names the implementation language in every record.
  std::string language = "cpp";
  // The system log priority: facility 4 (security/authorisation) * 8 +
  // severity 6 (informational).
  int priority = 38;

  // Where the logger reads the facts of a launch from.
  std::function<std::string()> host_name;
  std::function<std::chrono::system_clock::time_point()> now;
  std::function<unsigned()> uid;  // the real user id
  // Whether the process may hold rights its user does not have (a set-id
  // program): the logger then does nothing at all.
  std::function<bool()> privileged;
  std::function<std::vector<std::string>()> args;
  std::function<int()> pid;
  // How the logger connects its sockets.
  DialFunc dial;

  // The settings with the production sources: the operating system's host
  // name, the wall clock, the process's ids, privilege and arguments,
  // net::DialUnix.
  static Settings Defaults();
};

// The process-wide settings, Settings::Defaults() until a test changes them.
// Created on first use and never destroyed. Change them only before the
// logger runs (before Init, or before calling its parts directly), on the
// main thread; the background task reads them.
Settings& ActiveSettings();

}  // namespace orchard::base::toollog
