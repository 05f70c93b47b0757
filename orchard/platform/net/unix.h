// Unix-domain socket connections: connect by path, write with a deadline,
// learn the peer's user, close.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "orchard/platform/errors/errors.h"

namespace orchard::platform::net {

// The kinds of Unix-domain socket, with the network names they go by.
enum class SocketKind {
  kDatagram,   // "unixgram"
  kStream,     // "unix"
  kSeqPacket,  // "unixpacket"
};

// The network name of `kind`: "unixgram", "unix" or "unixpacket".
const char* NetworkName(SocketKind kind);

// The socket(2) type of `kind`: SOCK_DGRAM, SOCK_STREAM or SOCK_SEQPACKET.
int SocketType(SocketKind kind);

// A connected Unix-domain socket. Owns its descriptor and closes it when
// destroyed. Move-only. One thread at a time may use a connection. Writes
// never raise SIGPIPE: a write to a peer that went away fails with an error.
class UnixConn {
 public:
  UnixConn() = default;
  ~UnixConn();
  UnixConn(UnixConn&& other) noexcept;
  UnixConn& operator=(UnixConn&& other) noexcept;
  UnixConn(const UnixConn&) = delete;
  UnixConn& operator=(const UnixConn&) = delete;

  // Whether this holds an open connection.
  bool IsOpen() const { return fd_ >= 0; }

  // Sets the point in time after which a write that has not finished fails
  // with "i/o timeout". Applies to later Write calls; the default is no
  // deadline.
  void SetWriteDeadline(std::chrono::steady_clock::time_point deadline);

  // Writes all of `data`, waiting while the socket cannot take more, up to
  // the write deadline. A datagram or sequenced-packet socket sends `data` as
  // one message. Stores in *written the number of bytes the kernel took
  // (written may be nullptr). Errors: a closed connection, the kernel's
  // error (for instance a peer that went away), or "i/o timeout" when the
  // deadline passes first.
  errors::Error Write(std::string_view data, std::size_t* written);

  // The user id of the peer: for a stream or sequenced-packet socket, the
  // user of the process that listened on the path. Errors: a closed
  // connection or the kernel's error. REQUIRES: uid != nullptr.
  errors::Error PeerUid(unsigned* uid) const;

  // Closes the connection. Closing a closed connection returns an error and
  // does nothing else.
  errors::Error Close();

 private:
  friend errors::Error DialUnix(SocketKind kind, const std::string& path, UnixConn* conn);
  explicit UnixConn(int fd, std::string description)
      : fd_(fd), description_(std::move(description)) {}

  int fd_ = -1;
  std::string description_;  // "unix /path", for error texts
  bool has_deadline_ = false;
  std::chrono::steady_clock::time_point deadline_;
};

// Connects a socket of `kind` to the Unix-domain socket at `path`, with no
// local address. The path is used as it is: relative paths are relative to
// the working directory, and a leading "@" is an ordinary character. Does
// not wait for a listener whose queue is full: that fails at once. On
// success stores the connection in *conn (closing what it held). Errors: the
// path does not fit a socket address, or the kernel's error, as "dial
// NETWORK PATH: REASON". Safe from any thread. REQUIRES: conn != nullptr.
errors::Error DialUnix(SocketKind kind, const std::string& path, UnixConn* conn);

}  // namespace orchard::platform::net
