// The system's TCP sockets, listening and connected, with the process that holds each one: what the program's
// own processes have open, for the privacy view.
//
//   std::unique_ptr<tavro::platform::TcpConnections> table = tavro::platform::linux_tcp_connections();
//   auto rows = table->rows(own_pids);
//   if (!rows) return std::unexpected(rows.error());
//   for (const TcpRow& row : *rows) if (row.owner) show(row);
//
// The Linux implementation is "platform/linux/proc_tcp_connections.h"; "platform/fake/fake_tcp_connections.h"
// serves scripted rows for tests. Linux prints the whole table in one read, so the buffer sizing of a system
// whose table has to be fetched into a caller's buffer (asking again while it keeps growing) has no
// counterpart here: a read either gives the table or fails.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/error.h"

namespace tavro::platform {

// kTcpListenState: the state of a socket that listens for connections.
inline constexpr std::uint8_t kTcpListenState = 0x0A;

// TcpRow: one socket of the table. Addresses are in network byte order (an IPv4 address in the first four
// bytes, the rest 0); ports are in host order.
struct TcpRow {
  bool ipv6 = false;
  std::array<std::uint8_t, 16> local_address{};
  std::uint16_t local_port = 0;
  std::array<std::uint8_t, 16> remote_address{};  // all 0 for a listening socket
  std::uint16_t remote_port = 0;
  std::uint8_t state = 0;              // kTcpListenState, or one of the connection states
  std::uint64_t inode = 0;             // 0 for a socket no descriptor holds any more (closing)
  std::optional<std::uint32_t> owner;  // the asked process that holds the socket; none for any other

  friend bool operator==(const TcpRow&, const TcpRow&) = default;
};

// TcpConnections: the TCP socket table. Implementations are thread-safe; every answer is a moment's view.
class TcpConnections {
 public:
  virtual ~TcpConnections() = default;

  // rows: every IPv4 socket, then every IPv6 socket, in the system's order, each with its `owner` among
  // `owners` (the first of them that holds it) or none. A process that ends or closes a socket during the scan
  // simply holds nothing. Fails with Unavailable "the socket table could not be read" when the IPv4 table
  // cannot be read; a system without IPv6 gives no IPv6 rows.
  [[nodiscard]] virtual Result<std::vector<TcpRow>> rows(std::span<const std::uint32_t> owners) = 0;
};

}  // namespace tavro::platform
