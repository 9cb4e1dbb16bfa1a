// Who listens on a loopback TCP port: a program that hands a secret to a local server it started first makes
// sure that the port it talks to is held by that server and by no other process.
//
//   std::unique_ptr<tavro::platform::TcpListeners> listeners = tavro::platform::linux_tcp_listeners();
//   auto held = listeners->loopback_port_held_by(port, static_cast<std::uint32_t>(child.pid()));
//   if (!held) return std::unexpected(held.error());
//   if (*held) send_the_key();
//
// The Linux implementation is "platform/linux/proc_tcp_listeners.h"; "platform/fake/fake_tcp_listeners.h" is the
// fake for tests.
#pragma once

#include <cstdint>

#include "base/error.h"

namespace tavro::platform {

// TcpListeners: a view of the system's listening TCP sockets. Implementations are thread-safe; every answer is
// a moment's view.
class TcpListeners {
 public:
  virtual ~TcpListeners() = default;

  // loopback_port_held_by: true when at least one socket listens for connections to 127.0.0.1:`port` (bound to
  // 127.0.0.1 or to every address, over IPv4 or IPv6) and every such socket is open in process `pid`; false when
  // none listens there or one of them is not `pid`'s. Fails with Unavailable "the socket table could not be
  // read" when the system's tables cannot be read.
  [[nodiscard]] virtual Result<bool> loopback_port_held_by(std::uint16_t port, std::uint32_t pid) = 0;
};

}  // namespace tavro::platform
