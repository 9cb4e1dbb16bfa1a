#include "sharing/phones/request/phones_request.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include <openssl/crypto.h>

#include "base/text.h"
#include "sharing/phones/request/phones_routes.h"
#include "sharing/phones/tls/tls_server.h"

namespace tavro::app::sharing {
namespace {

// The slice of real time one wait of the drain lasts, so that the server's clock is looked at again.
constexpr int kDrainSliceMs = 100;

timeval time_value(base::Duration d) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
  return {.tv_sec = static_cast<time_t>(micros / 1000000), .tv_usec = static_cast<suseconds_t>(micros % 1000000)};
}

// sigpipe_block: OpenSSL writes the socket with write(), which raises SIGPIPE at a client that went away;
// blocked on this connection's own thread, the write fails with EPIPE instead and the signal dies with it.
void sigpipe_block() {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  (void)::pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

// socket_prepare: blocking, both time-outs, no delay; a setting that fails is of no consequence.
void socket_prepare(const base::UniqueFd& socket, const PhonesRequestLimits& limits) {
  const int fd = socket.get();
  if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  const timeval receive = time_value(limits.receive);
  const timeval send = time_value(limits.send);
  (void)::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &receive, sizeof receive);
  (void)::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send, sizeof send);
  const int on = 1;
  (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// read_chunk: appends up to kPhonesChunk bytes; false when the client ended, stalled or failed.
bool read_chunk(TlsSession& session, std::string& buffer) {
  std::array<char, kPhonesChunk> chunk{};
  const Result<std::size_t> got = session.read(chunk);
  if (!got || *got == 0) return false;
  buffer.append(chunk.data(), *got);
  return true;
}

// Read: a complete request, or the refusal the reading made (the client may still be sending), or nothing
// (closed unanswered).
struct Read {
  std::optional<PhonesHead> head;
  std::string body;
  std::optional<SharingReply> refusal;
};

Read request_read(TlsSession& session) {
  std::string buffer;
  std::optional<std::size_t> end;
  while (true) {
    if (!read_chunk(session, buffer)) return {};
    if ((end = head_end(buffer))) break;
    if (buffer.size() >= kPhonesHeadLimit) return {.refusal = text_reply(kHeadTooLarge, kTooLargeText)};
  }
  std::expected<PhonesHead, SharingReply> head = phones_head_parse(std::string_view(buffer).substr(0, *end));
  if (!head) return {.refusal = std::move(head.error())};
  std::string body = buffer.substr(*end);
  while (body.size() < head->body_length) {
    if (!read_chunk(session, body)) return {};
  }
  if (body.size() > head->body_length) return {.refusal = text_reply(kBadRequest, kBadRequestText)};
  return {.head = std::move(*head), .body = std::move(body)};
}

// drain: what the client still sends after a refusal, dropped: until it closes, a read fails, the bytes of
// `limits` are used up or `deadline` passes.
void drain(const base::UniqueFd& socket, base::Clock& clock, base::SteadyTime deadline,
           const PhonesRequestLimits& limits) {
  (void)::shutdown(socket.get(), SHUT_WR);
  std::size_t dropped = 0;
  std::array<char, 4096> sink{};
  while (dropped < limits.drain_bytes && clock.now() < deadline) {
    pollfd waiting{.fd = socket.get(), .events = POLLIN, .revents = 0};
    const int ready = ::poll(&waiting, 1, kDrainSliceMs);
    if (ready < 0) return;
    if (ready == 0) continue;
    const ssize_t got = ::recv(socket.get(), sink.data(), sink.size(), 0);
    if (got <= 0) return;
    dropped += static_cast<std::size_t>(got);
  }
}

bool key_matches(std::string_view given, std::string_view key) {
  return given.size() == key.size() && CRYPTO_memcmp(given.data(), key.data(), key.size()) == 0;
}

SharingReply not_found() { return text_reply(kNotFound, kNotFoundText); }

}  // namespace

SharingReply phones_answer(PhonesServer& server, const PhonesHead& head, std::string_view body, bool limited) {
  // The request has just been read whole: the phones' routes measure their times from here.
  const base::SteadyTime arrived = server.clock->now();
  if (limited) return text_reply(kTooManyRequests, kTooManyRequestsText);
  const bool by_trusted_name = server.trusted_host.read([&](const std::optional<std::string>& trusted) noexcept {
    return trusted && base::iequals_ascii(head.host, *trusted);
  });
  if (!by_trusted_name && !base::iequals_ascii(head.host, server.address)) return not_found();
  if (!server.open.load()) return not_found();
  const std::string_view target = head.target;
  const std::string_view path = target.substr(0, target.find('?'));
  const std::string_view query = path.size() < target.size() ? target.substr(path.size() + 1) : std::string_view();
  if (!path.starts_with('/')) return not_found();
  const std::string_view rest = path.substr(1);
  const std::size_t slash = rest.find('/');
  if (!key_matches(rest.substr(0, slash), server.key)) return not_found();
  const std::string_view route = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  return phones_route(server.routes, {server, head.method, route, query, body, by_trusted_name, arrived});
}

std::string phones_reply_head(const SharingReply& reply) {
  return "HTTP/1.1 " + reply.status + "\r\nContent-Type: " + reply.content_type +
         "\r\nContent-Length: " + std::to_string(reply.body.size()) +
         "\r\nCache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\n"
         "X-Frame-Options: DENY\r\nPermissions-Policy: microphone=(self), camera=(), geolocation=()\r\n"
         "Content-Security-Policy: " +
         std::string(kPhonesPolicy) + "\r\nConnection: close\r\n\r\n";
}

void phones_request(base::UniqueFd socket, const std::shared_ptr<PhonesServer>& server, bool limited,
                    const PhonesRequestLimits& limits) {
  sigpipe_block();
  socket_prepare(socket, limits);
  if (!server->tls) return;
  // Real time, not the server's clock: the bound waits for the network, as the socket's time-outs do.
  const ReadBound bound{.until = std::chrono::steady_clock::now() + limits.whole, .each = limits.receive};
  Result<TlsSession> session = tls_accept(*server->tls, socket, bound);
  if (!session) return;
  Read read = request_read(*session);
  if (!read.head && !read.refusal) return;
  const SharingReply reply =
      read.refusal ? std::move(*read.refusal) : phones_answer(*server, *read.head, read.body, limited);
  // The drain's time counts from the refusal, before the client can have read it.
  const base::SteadyTime drain_end = server->clock->now() + limits.drain_time;
  if (session->write(phones_reply_head(reply)) && session->write(reply.body)) session->close_notify();
  if (read.refusal) drain(socket, *server->clock, drain_end, limits);
}

}  // namespace tavro::app::sharing
