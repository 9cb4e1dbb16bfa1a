#include "platform/linux/proc_tcp_listeners.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <unordered_set>

namespace tavro::platform {
namespace {

constexpr std::string_view kListenState = "0A";

std::optional<std::uint32_t> parse_hex32(std::string_view text) {
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The kernel prints each 32-bit word of an address as the number its bytes make in this machine's order; copying
// the number back into memory gives the address bytes in network order again.
std::optional<std::array<std::uint8_t, 16>> parse_address(std::string_view hex, bool ipv6) {
  const std::size_t words = ipv6 ? 4 : 1;
  if (hex.size() != words * 8) return std::nullopt;
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < words; ++i) {
    auto word = parse_hex32(hex.substr(i * 8, 8));
    if (!word) return std::nullopt;
    std::memcpy(bytes.data() + i * 4, &*word, 4);
  }
  return bytes;
}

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

std::optional<std::string> read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

// The socket inodes open in a process; nullopt when its descriptors cannot be listed.
std::optional<std::unordered_set<std::uint64_t>> socket_inodes_of(std::uint32_t pid) {
  std::error_code error;
  std::filesystem::directory_iterator fds(std::filesystem::path("/proc") / std::to_string(pid) / "fd", error);
  if (error) return std::nullopt;
  std::unordered_set<std::uint64_t> inodes;
  for (auto it = std::filesystem::begin(fds); it != std::filesystem::end(fds); it.increment(error)) {
    if (error) return std::nullopt;
    std::error_code link_error;
    const std::string target = std::filesystem::read_symlink(it->path(), link_error).string();
    if (link_error) continue;  // closed between the listing and the look
    constexpr std::string_view prefix = "socket:[";
    if (!target.starts_with(prefix) || !target.ends_with(']')) continue;
    std::uint64_t inode = 0;
    const char* first = target.data() + prefix.size();
    const char* last = target.data() + target.size() - 1;
    auto [end, parse_error] = std::from_chars(first, last, inode);
    if (parse_error == std::errc() && end == last) inodes.insert(inode);
  }
  return inodes;
}

class ProcTcpListeners final : public TcpListeners {
 public:
  [[nodiscard]] Result<bool> loopback_port_held_by(std::uint16_t port, std::uint32_t pid) override {
    const Error unreadable{ErrorKind::Unavailable, "the socket table could not be read"};
    auto v4 = read_all("/proc/net/tcp");
    if (!v4) return std::unexpected(unreadable);
    std::vector<std::uint64_t> listeners = loopback_listener_inodes(*v4, port, false);
    if (auto v6 = read_all("/proc/net/tcp6")) {  // absent when IPv6 is off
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
  std::size_t at = 0;
  while (at < table.size()) {
    std::size_t end = table.find('\n', at);
    if (end == std::string_view::npos) end = table.size();
    std::istringstream line{std::string(table.substr(at, end - at))};
    at = end + 1;
    // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    if (!(line >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode)) {
      continue;
    }
    if (state != kListenState) continue;
    const std::size_t colon = local.find(':');
    if (colon == std::string::npos) continue;
    auto address = parse_address(std::string_view(local).substr(0, colon), ipv6);
    auto local_port = parse_hex32(std::string_view(local).substr(colon + 1));
    if (!address || !local_port || *local_port != port || !reaches_loopback(*address, ipv6)) continue;
    std::uint64_t value = 0;
    auto [last, error] = std::from_chars(inode.data(), inode.data() + inode.size(), value);
    if (error == std::errc() && last == inode.data() + inode.size()) inodes.push_back(value);
  }
  return inodes;
}

std::unique_ptr<TcpListeners> linux_tcp_listeners() { return std::make_unique<ProcTcpListeners>(); }

}  // namespace tavro::platform
