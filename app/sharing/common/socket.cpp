#include "sharing/common/socket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace tavro::app::sharing {
namespace {

std::unexpected<Error> system_failure() { return fail(ErrorKind::Io, io_error_text(errno)); }

}  // namespace

std::string io_error_text(int error) {
  std::array<char, 256> buffer{};
  // The GNU strerror_r answers a pointer that may be its own static text rather than the buffer.
  return strerror_r(error, buffer.data(), buffer.size());
}

Result<base::UniqueFd> tcp_listen(const platform::Ipv4& address) {
  base::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) return system_failure();
  sockaddr_in local{};
  local.sin_family = AF_INET;
  std::memcpy(&local.sin_addr.s_addr, address.data(), address.size());
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return system_failure();
  if (::listen(socket.get(), SOMAXCONN) != 0) return system_failure();
  return socket;
}

Result<void> set_nonblocking(const base::UniqueFd& socket) {
  const int flags = ::fcntl(socket.get(), F_GETFL);
  if (flags < 0 || ::fcntl(socket.get(), F_SETFL, flags | O_NONBLOCK) != 0) return system_failure();
  return {};
}

Result<std::uint16_t> local_port(const base::UniqueFd& socket) {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&local), &length) != 0) return system_failure();
  return ntohs(local.sin_port);
}

std::optional<Accepted> accept_one(const base::UniqueFd& socket) {
  auto accepted = accept_waiting(socket);
  return accepted ? std::move(*accepted) : std::nullopt;
}

std::expected<std::optional<Accepted>, int> accept_waiting(const base::UniqueFd& socket) {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  base::UniqueFd accepted(::accept4(socket.get(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC));
  if (!accepted) {
    const int error = errno;
    if (error == EAGAIN || error == EWOULDBLOCK) return std::nullopt;
    return std::unexpected(error);
  }
  if (peer.ss_family == AF_INET) {
    sockaddr_in v4{};
    std::memcpy(&v4, &peer, sizeof v4);
    const boost::asio::ip::address_v4 address(ntohl(v4.sin_addr.s_addr));
    return Accepted{std::move(accepted), {address, ntohs(v4.sin_port)}};
  }
  if (peer.ss_family == AF_INET6) {
    sockaddr_in6 v6{};
    std::memcpy(&v6, &peer, sizeof v6);
    boost::asio::ip::address_v6::bytes_type bytes{};
    std::memcpy(bytes.data(), v6.sin6_addr.s6_addr, bytes.size());
    return Accepted{std::move(accepted), {boost::asio::ip::address_v6(bytes), ntohs(v6.sin6_port)}};
  }
  return std::nullopt;  // another family: closed here
}

}  // namespace tavro::app::sharing
