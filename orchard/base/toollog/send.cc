// The background work: the relay, the system log and the marker.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "orchard/base/toollog/internal/logger.h"
#include "orchard/base/toollog/toollog.h"
#include "orchard/platform/errors/errorf.h"

namespace orchard::base::toollog {
namespace {

namespace net = platform::net;
namespace errors = platform::errors;

constexpr net::SocketKind kSyslogKinds[] = {net::SocketKind::kDatagram, net::SocketKind::kStream,
                                            net::SocketKind::kSeqPacket};

bool OnCorpHost(const std::string& host_name, const std::vector<std::string>& suffixes) {
  for (const std::string& suffix : suffixes) {
    if (host_name.size() >= suffix.size() &&
        host_name.compare(host_name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      return true;
    }
  }
  return false;
}

std::chrono::steady_clock::time_point WriteDeadline(std::chrono::nanoseconds timeout) {
  return std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout);
}

}  // namespace

namespace internal {

std::optional<net::UnixConn> OpenSyslog(const Settings& settings) {
  for (net::SocketKind kind : kSyslogKinds) {
    for (const std::string& path : settings.syslog_endpoints) {
      net::UnixConn conn;
      if (!settings.dial(kind, path, &conn)) return conn;
    }
  }
  return std::nullopt;
}

errors::Error LogWithKiln(const Log& entry, const Settings& settings) {
  net::UnixConn conn;  // closed on every way out
  if (errors::Error err = settings.dial(net::SocketKind::kStream, settings.kiln_address, &conn)) {
    return err;
  }
  // The relay's path lies in the working directory, which other users may be
  // able to write to, and the text carries the whole command line: only a
  // relay run by root or by this user gets it.
  unsigned peer = 0;
  if (errors::Error err = conn.PeerUid(&peer)) return err;
  unsigned self = settings.uid();
  if (peer != 0 && peer != self) {
    return errors::Errorf("relay {} is run by uid {}, neither root nor uid {}",
                          settings.kiln_address, peer, self);
  }
  std::string text = Message(entry, true);
  conn.SetWriteDeadline(WriteDeadline(settings.write_timeout));
  std::size_t written = 0;
  if (errors::Error err = conn.Write(text, &written)) return err;
  if (written < text.size()) return errors::Errorf("wrote only {} out of {}", written, text.size());
  return {};
}

}  // namespace internal

void SyslogOnStart(Log entry, const Settings& settings, State& state) {
  // The marker directory and the relay's path are the real user's to
  // choose, and the user's own folder may hold links to anything: a set-id
  // program would write there with rights the user lacks, so it sends
  // nothing and touches no file.
  if (settings.privileged()) {
    state.done.Raise();
    return;
  }
  if (OnCorpHost(entry.host_name, settings.corp_domain_suffixes) &&
      !internal::LogWithKiln(entry, settings)) {
    state.done.Raise();
    return;
  }
  if (std::optional<std::string> done_marker =
          internal::ShouldLog(entry.log_path, settings.marker_base, settings)) {
    if (std::optional<net::UnixConn> conn = internal::OpenSyslog(settings)) {
      conn->SetWriteDeadline(WriteDeadline(settings.write_timeout));
      // A line the system log does not take is not retried.
      (void)conn->Write(internal::SyslogMessage(entry, settings), nullptr);
      (void)conn->Close();
    }
    // Also when no system log took the line: the next attempt comes a day
    // later.
    internal::WriteMarker(*done_marker, settings.uid());
  }
  state.done.Raise();
}

}  // namespace orchard::base::toollog
