// A listening Unix-domain socket for tests of code that connects to one.
#pragma once

#include <optional>
#include <string>

namespace orchard::testkit {

// A socket bound to a path, which it does not remove. Closes itself.
class Listener {
 public:
  // Binds a socket of `type` (SOCK_DGRAM, SOCK_STREAM or SOCK_SEQPACKET) to
  // `path` and, for the connection kinds, listens. The socket does not
  // block. Ok() tells whether all of it worked.
  Listener(int type, const std::string& path);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  bool Ok() const { return fd_ >= 0; }

  // The socket's descriptor; -1 when !Ok().
  int Fd() const { return fd_; }

  // What arrived, without waiting: one datagram or packet, or, for a stream,
  // everything of the first waiting connection up to its end (the sender
  // must have closed it). Nothing when nothing came.
  std::optional<std::string> Received();

 private:
  int type_;
  int fd_;
};

}  // namespace orchard::testkit
