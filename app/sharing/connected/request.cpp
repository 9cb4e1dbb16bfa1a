#include "sharing/connected/request.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "base/child.h"
#include "net/socket.h"

namespace tavro::app::sharing {

namespace {

using Failed = std::unexpected<RequestError>;

Failed text_failure(std::string text) {
  return Failed(RequestError{.kind = RequestError::Kind::Text, .text = std::move(text)});
}

bool usable(const ResolvedAddress& resolved) {
  if (resolved.address.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(resolved.address);
    const std::uint32_t a = ntohl(in.sin_addr.s_addr);
    return (a >> 24) == 10 || (a >> 20) == ((172u << 4) | 1u) || (a >> 16) == ((192u << 8) | 168u) || (a >> 24) == 127;
  }
  if (resolved.address.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(resolved.address);
    return IN6_IS_ADDR_LOOPBACK(&in6.sin6_addr);
  }
  return false;
}

timeval timeval_of(std::chrono::milliseconds d) {
  return {.tv_sec = static_cast<time_t>(d.count() / 1000),
          .tv_usec = static_cast<suseconds_t>((d.count() % 1000) * 1000)};
}

std::expected<base::UniqueFd, RequestError> tcp_connect(const ResolvedAddress& to, const RequestTimes& times,
                                                        std::chrono::milliseconds io) {
  base::UniqueFd socket(::socket(to.address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket) return text_failure(net::io_error_text(errno));
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&to.address), to.size) != 0) {
    if (errno != EINPROGRESS) return text_failure(net::io_error_text(errno));
    pollfd ready{.fd = socket.get(), .events = POLLOUT, .revents = 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(times.connect.count()));
    if (polled == 0) return text_failure("connection timed out");
    if (polled < 0) return text_failure(net::io_error_text(errno));
    int error = 0;
    socklen_t size = sizeof error;
    ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size);
    if (error != 0) return text_failure(net::io_error_text(error));
  }
  ::fcntl(socket.get(), F_SETFL, ::fcntl(socket.get(), F_GETFL) & ~O_NONBLOCK);
  const timeval limit = timeval_of(io);
  ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  const int on = 1;
  ::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return socket;
}

std::string tls_error_text(SSL* session, int result) {
  const int kind = SSL_get_error(session, result);
  const unsigned long queued = ERR_get_error();
  ERR_clear_error();
  if (queued != 0) {
    char text[256];
    ERR_error_string_n(queued, text, sizeof text);
    return text;
  }
  if (kind == SSL_ERROR_SYSCALL && errno != 0) {
    return errno == EAGAIN || errno == EWOULDBLOCK ? "timed out" : net::io_error_text(errno);
  }
  return "TLS error " + std::to_string(kind);
}

// read_all: the answer up to the end of the stream or the limit, with how the reading ended when not cleanly.
std::optional<ReadError> read_all(SSL* session, std::string& bytes) {
  char buffer[16384];
  while (bytes.size() < kAnswerLimit) {
    const int want = static_cast<int>(std::min(sizeof buffer, kAnswerLimit - bytes.size()));
    errno = 0;
    const int got = SSL_read(session, buffer, want);
    if (got > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    const int kind = SSL_get_error(session, got);
    if (kind == SSL_ERROR_ZERO_RETURN) return std::nullopt;
    const unsigned long queued = ERR_peek_error();
    const bool eof = (kind == SSL_ERROR_SYSCALL && errno == 0 && queued == 0) ||
                     (kind == SSL_ERROR_SSL && ERR_GET_REASON(queued) == SSL_R_UNEXPECTED_EOF_WHILE_READING);
    if (eof) {
      ERR_clear_error();
      return ReadError{.text = "unexpected end of stream", .unexpected_eof = true};
    }
    return ReadError{.text = tls_error_text(session, got)};
  }
  return ReadError{.text = "answer over 4 MiB"};
}

}  // namespace

std::expected<nlohmann::json, RequestError> connected_request(ClientShared& shared, std::string_view method,
                                                              std::string_view route, std::string_view query,
                                                              std::string_view body) {
  const std::chrono::milliseconds io =
      shared.times.io + (route == "events" ? shared.times.events_more : std::chrono::milliseconds{0});
  const std::size_t colon = shared.address.rfind(':');
  const std::string_view address = shared.address;
  auto resolved = shared.resolve(address.substr(0, colon), address.substr(colon + 1));
  if (!resolved) return text_failure(resolved.error().message);
  const ResolvedAddress* chosen = nullptr;
  for (const ResolvedAddress& candidate : *resolved) {
    if (usable(candidate)) {
      chosen = &candidate;
      break;
    }
  }
  if (chosen == nullptr) return Failed(RequestError{.kind = RequestError::Kind::NoUsableAddress});

  auto socket = tcp_connect(*chosen, shared.times, io);
  if (!socket) return Failed(socket.error());
  std::unique_ptr<SSL, decltype(&SSL_free)> session(SSL_new(shared.tls.get()), &SSL_free);
  if (!session) return text_failure("the TLS session could not be made");
  in_addr as_ipv4{};
  in6_addr as_ipv6{};
  const bool is_ip =
      inet_pton(AF_INET, shared.host.c_str(), &as_ipv4) == 1 || inet_pton(AF_INET6, shared.host.c_str(), &as_ipv6) == 1;
  if (!is_ip) {
    // A name is checked against the certificate as a browser would; an address is trusted by its pin alone.
    SSL_set_tlsext_host_name(session.get(), shared.host.c_str());
    SSL_set1_host(session.get(), shared.host.c_str());
  }
  SSL_set_fd(session.get(), socket->get());
  errno = 0;
  if (const int shaken = SSL_connect(session.get()); shaken != 1)
    return text_failure(tls_error_text(session.get(), shaken));

  std::string head = std::string(method) + " /" + shared.room_key + "/" + std::string(route);
  if (!query.empty()) head += "?" + std::string(query);
  head += " HTTP/1.1\r\nHost: " + shared.host_header + "\r\nContent-Length: " + std::to_string(body.size()) +
          "\r\nConnection: close\r\n\r\n";
  head += body;
  for (std::size_t sent = 0; sent < head.size();) {
    errno = 0;
    const int wrote = SSL_write(session.get(), head.data() + sent, static_cast<int>(head.size() - sent));
    if (wrote <= 0) return text_failure(tls_error_text(session.get(), wrote));
    sent += static_cast<std::size_t>(wrote);
  }

  std::string bytes;
  const std::optional<ReadError> read_error = read_all(session.get(), bytes);
  auto reply = answer_parse(bytes, read_error);
  if (!reply) return Failed(reply.error());
  switch (reply->status) {
    case 200: {
      nlohmann::json value = nlohmann::json::parse(reply->body, nullptr, false);
      if (value.is_discarded()) return Failed(RequestError{.kind = RequestError::Kind::BadAnswer, .text = "not JSON"});
      return value;
    }
    case 403: return Failed(RequestError{.kind = RequestError::Kind::Forbidden});
    case 404: return Failed(RequestError{.kind = RequestError::Kind::NotFound});
    default: return text_failure("answered " + std::to_string(reply->status));
  }
}

}  // namespace tavro::app::sharing
