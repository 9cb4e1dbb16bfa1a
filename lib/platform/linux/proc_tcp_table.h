// The text of /proc/net/tcp and /proc/net/tcp6 and the socket links of /proc/<pid>/fd, read once for both the
// listening-socket check ("platform/linux/proc_tcp_listeners.h") and the connection table
// ("platform/linux/proc_tcp_connections.h").
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/tcp_connections.h"

namespace tavro::platform {

// proc_tcp_rows: the rows of a /proc/net/tcp text (`ipv6` false) or /proc/net/tcp6 text (`ipv6` true), in
// order, without owners. Lines that do not parse (the heading, short lines, addresses of the wrong length,
// ports past 16 bits, inodes past 64 bits) are skipped.
std::vector<TcpRow> proc_tcp_rows(std::string_view table, bool ipv6);

// proc_file_text: the whole text of a /proc file; nullopt when it cannot be opened or read.
std::optional<std::string> proc_file_text(const std::filesystem::path& path);

// socket_inodes_of: the socket inodes open in process `pid` (its <proc>/<pid>/fd links "socket:[<inode>]");
// nullopt when its descriptors cannot be listed (it ended, or is not ours to look at). A descriptor closed
// during the look is left out.
std::optional<std::unordered_set<std::uint64_t>> socket_inodes_of(std::uint32_t pid,
                                                                  const std::filesystem::path& proc = "/proc");

}  // namespace tavro::platform
