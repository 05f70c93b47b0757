/*
 * Receives what a sender puts on a Unix-domain socket bound to a path. The constructor does the
 * whole setup, and a failure at any step leaves fd_ at -1. Received then takes one datagram, or
 * accepts one pending connection and reads from it.
 */
#include "orchard/testkit/socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace orchard::testkit {

Listener::Listener(int type, const std::string& path)
    : type_(type), fd_(::socket(AF_UNIX, type, 0)) {
  if (fd_ < 0) return;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  // The copy above cuts a long path, so its length is checked before bind can use a shortened
  // name: with a 108-byte sun_path, 107 bytes pass and 108 are refused.
  if (path.size() >= sizeof addr.sun_path ||
      ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0 ||
      (type != SOCK_DGRAM && ::listen(fd_, 8) < 0) ||
      ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK) < 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

Listener::~Listener() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> Listener::Received() {
  char buf[8192];
  if (type_ == SOCK_DGRAM) {
    ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    // An empty datagram gives 0 and comes back as an empty string, distinct from nullopt.
    if (n < 0) return std::nullopt;
    return std::string(buf, static_cast<std::size_t>(n));
  }
  int conn = ::accept(fd_, nullptr, nullptr);
  if (conn < 0) return std::nullopt;
  // The accepted socket may inherit non-blocking mode; the sender has
  // already closed its end, so reading to the end does not wait.
  ::fcntl(conn, F_SETFL, ::fcntl(conn, F_GETFL) & ~O_NONBLOCK);
  std::string got;
  for (;;) {
    ssize_t n = ::recv(conn, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
    // This type keeps message boundaries, so one recv takes one message.
    if (type_ == SOCK_SEQPACKET) break;
  }
  ::close(conn);
  return got;
}

}  // namespace orchard::testkit
