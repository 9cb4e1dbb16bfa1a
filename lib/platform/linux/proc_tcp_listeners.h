// Listening TCP sockets read from /proc. See "platform/tcp_listeners.h".
//
// /proc/net/tcp and /proc/net/tcp6 list the sockets of this network namespace with their inode; a process holds
// a socket when one of its /proc/<pid>/fd links reads "socket:[<inode>]".
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/tcp_listeners.h"

namespace tavro::platform {

// linux_tcp_listeners: the real table; each call reads /proc afresh.
std::unique_ptr<TcpListeners> linux_tcp_listeners();

// loopback_listener_inodes: the inodes of the sockets in the text of /proc/net/tcp (`ipv6` false) or
// /proc/net/tcp6 (`ipv6` true) that are in the LISTEN state on `port` and reachable at 127.0.0.1: bound to
// 127.0.0.1 or 0.0.0.0, or to :: or ::ffff:127.0.0.1 or ::ffff:0.0.0.0. Lines that do not parse are skipped.
std::vector<std::uint64_t> loopback_listener_inodes(std::string_view table, std::uint16_t port, bool ipv6);

}  // namespace tavro::platform
