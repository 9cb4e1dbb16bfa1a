#include "platform/linux/proc_tcp_table.h"

#include <array>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tavro::platform {
namespace {

template <typename Number>
std::optional<Number> parse_number(std::string_view text, int base) {
  Number value = 0;
  if (text.empty()) return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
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
    auto word = parse_number<std::uint32_t>(hex.substr(i * 8, 8), 16);
    if (!word) return std::nullopt;
    std::memcpy(bytes.data() + i * 4, &*word, 4);
  }
  return bytes;
}

struct End {
  std::array<std::uint8_t, 16> address;
  std::uint16_t port;
};

// An "address:port" field; the port is printed in host order already.
std::optional<End> parse_end(std::string_view field, bool ipv6) {
  const std::size_t colon = field.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto address = parse_address(field.substr(0, colon), ipv6);
  auto port = parse_number<std::uint32_t>(field.substr(colon + 1), 16);
  if (!address || !port || *port > 0xFFFF) return std::nullopt;
  return End{*address, static_cast<std::uint16_t>(*port)};
}

// The first `count` fields of a line split at spaces; fewer when the line is short.
std::vector<std::string_view> fields_of(std::string_view line, std::size_t count) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (fields.size() < count) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    std::size_t end = line.find_first_of(" \t", at);
    if (end == std::string_view::npos) end = line.size();
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

}  // namespace

std::vector<TcpRow> proc_tcp_rows(std::string_view table, bool ipv6) {
  // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...
  constexpr std::size_t kLocal = 1, kRemote = 2, kState = 3, kInode = 9;
  std::vector<TcpRow> rows;
  std::size_t at = 0;
  while (at < table.size()) {
    std::size_t end = table.find('\n', at);
    if (end == std::string_view::npos) end = table.size();
    const std::vector<std::string_view> fields = fields_of(table.substr(at, end - at), kInode + 1);
    at = end + 1;
    if (fields.size() <= kInode) continue;
    auto local = parse_end(fields[kLocal], ipv6);
    auto remote = parse_end(fields[kRemote], ipv6);
    auto state = fields[kState].size() == 2 ? parse_number<std::uint8_t>(fields[kState], 16) : std::nullopt;
    auto inode = parse_number<std::uint64_t>(fields[kInode], 10);
    if (!local || !remote || !state || !inode) continue;
    rows.push_back({.ipv6 = ipv6,
                    .local_address = local->address,
                    .local_port = local->port,
                    .remote_address = remote->address,
                    .remote_port = remote->port,
                    .state = *state,
                    .inode = *inode});
  }
  return rows;
}

std::optional<std::string> proc_file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

std::optional<std::unordered_set<std::uint64_t>> socket_inodes_of(std::uint32_t pid,
                                                                  const std::filesystem::path& proc) {
  std::error_code error;
  std::filesystem::directory_iterator fds(proc / std::to_string(pid) / "fd", error);
  if (error) return std::nullopt;
  std::unordered_set<std::uint64_t> inodes;
  for (auto it = std::filesystem::begin(fds); it != std::filesystem::end(fds); it.increment(error)) {
    if (error) return std::nullopt;
    std::error_code link_error;
    const std::string target = std::filesystem::read_symlink(it->path(), link_error).string();
    if (link_error) continue;  // closed between the listing and the look
    constexpr std::string_view prefix = "socket:[";
    if (!target.starts_with(prefix) || !target.ends_with(']')) continue;
    auto inode = parse_number<std::uint64_t>(
        std::string_view(target).substr(prefix.size(), target.size() - prefix.size() - 1), 10);
    if (inode) inodes.insert(*inode);
  }
  return inodes;
}

}  // namespace tavro::platform
