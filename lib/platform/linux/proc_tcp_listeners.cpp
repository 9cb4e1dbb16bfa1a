#include "platform/linux/proc_tcp_listeners.h"

#include <algorithm>
#include <array>

#include "platform/linux/proc_tcp_table.h"

namespace tavro::platform {
namespace {

bool reaches_loopback(const std::array<std::uint8_t, 16>& a, bool ipv6) {
  auto v4_loopback_or_any = [](const std::uint8_t* b) {
    return (b[0] == 127 && b[1] == 0 && b[2] == 0 && b[3] == 1) || (b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 0);
  };
  if (!ipv6) return v4_loopback_or_any(a.data());
  const bool any = std::all_of(a.begin(), a.end(), [](std::uint8_t b) { return b == 0; });
  const bool mapped = std::all_of(a.begin(), a.begin() + 10, [](std::uint8_t b) { return b == 0; }) && a[10] == 0xff &&
                      a[11] == 0xff && v4_loopback_or_any(a.data() + 12);
  return any || mapped;
}

class ProcTcpListeners final : public TcpListeners {
 public:
  [[nodiscard]] Result<bool> loopback_port_held_by(std::uint16_t port, std::uint32_t pid) override {
    const Error unreadable{ErrorKind::Unavailable, "the socket table could not be read"};
    auto v4 = proc_file_text("/proc/net/tcp");
    if (!v4) return std::unexpected(unreadable);
    std::vector<std::uint64_t> listeners = loopback_listener_inodes(*v4, port, false);
    if (auto v6 = proc_file_text("/proc/net/tcp6")) {  // absent when IPv6 is off
      auto more = loopback_listener_inodes(*v6, port, true);
      listeners.insert(listeners.end(), more.begin(), more.end());
    }
    if (listeners.empty()) return false;
    auto held = socket_inodes_of(pid);
    if (!held) return false;  // the process is gone, or is not ours to look at
    return std::all_of(listeners.begin(), listeners.end(), [&](std::uint64_t inode) { return held->contains(inode); });
  }
};

}  // namespace

std::vector<std::uint64_t> loopback_listener_inodes(std::string_view table, std::uint16_t port, bool ipv6) {
  std::vector<std::uint64_t> inodes;
  for (const TcpRow& row : proc_tcp_rows(table, ipv6)) {
    if (row.state == kTcpListenState && row.local_port == port && reaches_loopback(row.local_address, ipv6)) {
      inodes.push_back(row.inode);
    }
  }
  return inodes;
}

std::unique_ptr<TcpListeners> linux_tcp_listeners() { return std::make_unique<ProcTcpListeners>(); }

}  // namespace tavro::platform
