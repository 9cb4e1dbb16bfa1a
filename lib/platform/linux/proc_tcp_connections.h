// The TCP socket table read from /proc. See "platform/tcp_connections.h".
//
// /proc/net/tcp and /proc/net/tcp6 list the sockets of this network namespace with their inode; an asked
// process holds a socket when one of its /proc/<pid>/fd links reads "socket:[<inode>]".
#pragma once

#include <filesystem>
#include <memory>

#include "platform/tcp_connections.h"

namespace tavro::platform {

// linux_tcp_connections: the real table; each call reads /proc afresh. `proc` is where the proc file system is
// read (another folder of the same layout for tests).
std::unique_ptr<TcpConnections> linux_tcp_connections(std::filesystem::path proc = "/proc");

}  // namespace tavro::platform
