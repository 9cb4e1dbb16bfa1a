// Loopback sockets for the tests of the socket tables: a listener of this process, its accepted connections, and
// connections held by a child or a grandchild. Nothing leaves the loopback range. Part of tavro_platform_fake.
//
//   TestListener listener("127.0.0.1");
//   auto held = connect_from_child(listener, 2);        // a grandchild connects, its parent waits
//   auto accepted = listener.accept();                  // the connection has arrived
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/child.h"
#include "base/error.h"

namespace tavro::platform {

// TestListener: a socket of this process listening on `address` ("127.0.0.1", "0.0.0.0", "::1", "::") at a
// port the system chose; port 0 when it could not be made.
class TestListener {
 public:
  explicit TestListener(const std::string& address);
  ~TestListener();
  TestListener(const TestListener&) = delete;
  TestListener& operator=(const TestListener&) = delete;

  std::uint16_t port() const { return port_; }
  // accept: waits up to 10 s for a connection and keeps its socket open in this process until close; false when
  // none came.
  bool accept();
  // close: closes the listener and every accepted socket.
  void close();

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::vector<int> accepted_;
};

// connect_from_child: starts a child (`depth` 1) or a grandchild under a waiting child (`depth` 2) that connects
// to 127.0.0.1 at the listener's port and holds the connection until the child is killed (ending the Child ends
// its process group, the grandchild too).
[[nodiscard]] Result<base::Child> connect_from_child(const TestListener& listener, int depth);

}  // namespace tavro::platform
