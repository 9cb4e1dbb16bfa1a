/*
 * Resolves a host name through the system resolver and returns its IPv4 and IPv6 addresses as
 * text, without duplicates and in the resolver's order. A failed lookup gives an empty list.
 */
#include "platform/host_addresses.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>

namespace tavro::platform {

std::vector<std::string> host_addresses(std::string_view name) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type the resolver would repeat an address for each type it supports.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(std::string(name).c_str(), nullptr, &hints, &found) != 0) return {};
  std::vector<std::string> addresses;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    // Large enough for either family, as IPv6 has the longer text form.
    char text[INET6_ADDRSTRLEN] = {};
    const void* raw = nullptr;
    if (entry->ai_family == AF_INET) raw = &reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
    if (entry->ai_family == AF_INET6) raw = &reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr;
    if (raw == nullptr || ::inet_ntop(entry->ai_family, raw, text, sizeof text) == nullptr) continue;
    if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) addresses.emplace_back(text);
  }
  ::freeaddrinfo(found);
  return addresses;
}

}  // namespace tavro::platform
