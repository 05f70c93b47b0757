// The background work: the relay, the system log and the marker.
#include <chrono>
#include <optional>
#include <string>

#include "orchard/base/toollog/internal.h"
#include "orchard/base/toollog/toollog.h"

namespace orchard::base::toollog {
namespace {

namespace net = platform::net;
namespace errors = platform::errors;

constexpr net::SocketKind kSyslogKinds[] = {net::SocketKind::kDatagram, net::SocketKind::kStream,
                                            net::SocketKind::kSeqPacket};

bool onCorpHost(const std::string& hostName) {
  for (const std::string& suffix : settings().corpDomainSuffixes) {
    if (hostName.size() >= suffix.size() &&
        hostName.compare(hostName.size() - suffix.size(), suffix.size(), suffix) == 0) {
      return true;
    }
  }
  return false;
}

std::chrono::steady_clock::time_point writeDeadline() {
  return std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(settings().writeTimeout);
}

}  // namespace

std::optional<net::UnixConn> openSyslog() {
  const Settings& s = settings();
  for (net::SocketKind kind : kSyslogKinds) {
    for (const std::string& path : s.syslogEndpoints) {
      net::UnixConn conn;
      if (!s.dial(kind, path, &conn)) return conn;
    }
  }
  return std::nullopt;
}

errors::Error logWithKiln(const Log& entry) {
  const Settings& s = settings();
  net::UnixConn conn;  // closed on every way out
  if (errors::Error err = s.dial(net::SocketKind::kStream, s.kilnAddress, &conn)) return err;
  // The relay's path lies in the working directory, which other users may be
  // able to write to, and the text carries the whole command line: only a
  // relay run by root or by this user gets it.
  unsigned peer = 0;
  if (errors::Error err = conn.PeerUid(&peer)) return err;
  unsigned self = s.uid();
  if (peer != 0 && peer != self) {
    return errors::Errorf("relay {} is run by uid {}, neither root nor uid {}", s.kilnAddress, peer,
                          self);
  }
  std::string text = Message(entry, true);
  conn.SetWriteDeadline(writeDeadline());
  std::size_t written = 0;
  if (errors::Error err = conn.Write(text, &written)) return err;
  if (written < text.size()) return errors::Errorf("wrote only {} out of {}", written, text.size());
  return {};
}

void SyslogOnStart(Log entry) {
  if (onCorpHost(entry.HostName) && !logWithKiln(entry)) {
    raiseDone();
    return;
  }
  if (std::optional<std::string> doneMarker = shouldLog(entry.LogPath, settings().markerBase)) {
    if (std::optional<net::UnixConn> conn = openSyslog()) {
      conn->SetWriteDeadline(writeDeadline());
      conn->Write(syslogMessage(entry), nullptr);
      conn->Close();
    }
    // Also when no system log took the line: the next attempt comes a day
    // later.
    writeMarker(*doneMarker);
  }
  raiseDone();
}

}  // namespace orchard::base::toollog
