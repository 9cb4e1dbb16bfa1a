#include "platform/linux/proc_tcp_listeners.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/child.h"

namespace tavro::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Lines as this machine's kernel prints them: port 8080 is 1F90, 127.0.0.1 is 0100007F.
constexpr std::string_view kTcp =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 101 1 0 100 0 0 10 0\n"
    "   1: 00000000:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 102 1 0 100 0 0 10 0\n"
    "   2: 0100000A:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 103 1 0 100 0 0 10 0\n"
    "   3: 0100007F:1F90 0100007F:D431 01 00000000:00000000 00:00000000 00000000     0        0 104 1 0 100 0 0 10 0\n"
    "   4: 0100007F:1F91 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 105 1 0 100 0 0 10 0\n"
    "   5: garbage\n";

constexpr std::string_view kTcp6 =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
    "tm->when retrnsmt   uid  timeout inode\n"
    "   0: 00000000000000000000000000000000:1F90 00000000000000000000000000000000:0000 0A 00000000:00000000 "
    "00:00000000 00000000     0        0 201 1 0 100 0 0 10 0\n"
    "   1: 0000000000000000FFFF00000100007F:1F90 00000000000000000000000000000000:0000 0A 00000000:00000000 "
    "00:00000000 00000000     0        0 202 1 0 100 0 0 10 0\n"
    "   2: 00000000000000000000000001000000:1F90 00000000000000000000000000000000:0000 0A 00000000:00000000 "
    "00:00000000 00000000     0        0 203 1 0 100 0 0 10 0\n";

TEST(LoopbackListenerInodes, KeepsListenersThatLoopbackConnectionsReach) {
  // Not 10.0.0.1, not a connected socket, not another port; on IPv6 not ::1, which 127.0.0.1 never reaches.
  EXPECT_THAT(loopback_listener_inodes(kTcp, 8080, false), ElementsAre(101u, 102u));
  EXPECT_THAT(loopback_listener_inodes(kTcp6, 8080, true), ElementsAre(201u, 202u));
  EXPECT_THAT(loopback_listener_inodes(kTcp, 9, false), IsEmpty());
  EXPECT_THAT(loopback_listener_inodes("", 8080, false), IsEmpty());
}

// A listening socket of this process on a port the system chose.
struct Listener {
  int fd = -1;
  std::uint16_t port = 0;
  Listener() {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 1) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return;
    }
    port = ntohs(address.sin_port);
  }
  ~Listener() { ::close(fd); }
};

TEST(ProcTcpListeners, TellsWhetherAProcessHoldsTheListener) {
  Listener listener;
  ASSERT_NE(listener.port, 0);
  auto listeners = linux_tcp_listeners();
  const auto self = static_cast<std::uint32_t>(::getpid());
  EXPECT_EQ(listeners->loopback_port_held_by(listener.port, self), true);

  base::ChildOptions options;
  options.program = "sleep";
  options.args = {"30"};
  auto other = base::start_child(options);
  ASSERT_TRUE(other) << other.error().message;
  EXPECT_EQ(listeners->loopback_port_held_by(listener.port, static_cast<std::uint32_t>(other->pid())), false);

  const std::uint16_t closed = listener.port;
  ::close(listener.fd);
  listener.fd = -1;
  EXPECT_EQ(listeners->loopback_port_held_by(closed, self), false);
}

}  // namespace
}  // namespace tavro::platform
