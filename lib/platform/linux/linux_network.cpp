#include "platform/linux/linux_network.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace tavro::platform {
namespace {

Ipv4 octets_of(const in_addr& address) {
  Ipv4 out{};
  std::memcpy(out.data(), &address.s_addr, out.size());  // network order: the first octet first
  return out;
}

class LinuxNetwork final : public Network {
 public:
  std::vector<NetworkInterface> interfaces() override {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::vector<NetworkInterface> out;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
      NetworkInterface row{.name = entry->ifa_name != nullptr ? entry->ifa_name : "",
                           .up = (entry->ifa_flags & IFF_UP) != 0};
      if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET) {
        sockaddr_in address{};
        std::memcpy(&address, entry->ifa_addr, sizeof address);
        row.ipv4 = octets_of(address.sin_addr);
      }
      out.push_back(std::move(row));
    }
    freeifaddrs(list);
    return out;
  }

  std::optional<Ipv4> route_address() override {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    std::optional<Ipv4> out;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    sockaddr_in far{};
    far.sin_family = AF_INET;
    far.sin_port = htons(9);
    inet_pton(AF_INET, "192.0.2.1", &far.sin_addr);  // a documentation address: connecting UDP sends nothing
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0 &&
        connect(fd, reinterpret_cast<const sockaddr*>(&far), sizeof far) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 && local.sin_family == AF_INET &&
        local.sin_addr.s_addr != 0) {
      out = octets_of(local.sin_addr);
    }
    close(fd);
    return out;
  }
};

}  // namespace

std::unique_ptr<Network> linux_network() { return std::make_unique<LinuxNetwork>(); }

}  // namespace tavro::platform
