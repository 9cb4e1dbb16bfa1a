#include "sharing/nearby/nearby_connection.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <chrono>
#include <optional>

#include "base/text.h"
#include "sharing/common/request_values.h"
#include "sharing/nearby/nearby_routes.h"

namespace tavro::app::sharing {
namespace {

timeval timeval_of(base::Duration d) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
  return {.tv_sec = static_cast<time_t>(micros / 1'000'000), .tv_usec = static_cast<suseconds_t>(micros % 1'000'000)};
}

void set_timeout(int fd, int option, base::Duration d) {
  const timeval t = timeval_of(d);
  (void)::setsockopt(fd, SOL_SOCKET, option, &t, sizeof t);
}

// Reader: the socket's receives under the connection's one deadline.
class Reader {
 public:
  Reader(int fd, base::Clock& clock) : fd_(fd), clock_(clock), deadline_(clock.now() + kReadLimit) {}

  // receive: at most `size` bytes into `into`; the count, or none when the deadline passed, the time-out could
  // not be set, the receive failed or the stream ended.
  std::optional<std::size_t> receive(char* into, std::size_t size) {
    const base::Duration left = deadline_ - clock_.now();
    const timeval t = timeval_of(left);
    // A time-out of zero would mean "wait for ever": what rounds down to it is no time left.
    if (left <= base::Duration::zero() || (t.tv_sec == 0 && t.tv_usec == 0)) return std::nullopt;
    if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t) != 0) return std::nullopt;
    ssize_t got = 0;
    do {
      got = ::recv(fd_, into, size, 0);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return std::nullopt;
    return static_cast<std::size_t>(got);
  }

 private:
  int fd_;
  base::Clock& clock_;
  base::SteadyTime deadline_;
};

// read_head: the bytes up to and including the first CR LF CR LF, taken one at a time so that nothing after
// the blank line leaves the socket; none when the head is not whole by kHeadLimit bytes or by the deadline.
std::optional<std::string> read_head(Reader& reader) {
  std::string head;
  head.reserve(1024);
  while (!head.ends_with("\r\n\r\n")) {
    if (head.size() >= kHeadLimit) return std::nullopt;
    char byte = 0;
    if (!reader.receive(&byte, 1)) return std::nullopt;
    head.push_back(byte);
  }
  return head;
}

bool read_body(Reader& reader, std::string& body, std::size_t length) {
  body.assign(length, '\0');
  std::size_t have = 0;
  while (have < length) {
    const std::optional<std::size_t> got = reader.receive(body.data() + have, length - have);
    if (!got) return false;
    have += *got;
  }
  return true;
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

}  // namespace

std::string reply_head(const SharingReply& reply) {
  const std::string_view cache = reply.content_type == kFontType ? "private, max-age=86400" : "no-store";
  std::string head = "HTTP/1.1 " + reply.status + "\r\n";
  head += "Content-Type: " + reply.content_type + "\r\n";
  head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  head += "Cache-Control: " + std::string(cache) + "\r\n";
  head += "Referrer-Policy: no-referrer\r\n";
  head += "X-Content-Type-Options: nosniff\r\n";
  head += "X-Frame-Options: DENY\r\n";
  head += "Content-Security-Policy: " + std::string(kSharePolicy) + "\r\n";
  head += "Connection: close\r\n\r\n";
  return head;
}

SharingReply nearby_answer(const NearbyRequest& request, NearbyServer& server, bool throttled) {
  if (throttled) return text_reply(kTooManyRequests, kTooManyRequestsText);
  if (!server.running.load()) return text_reply(kNotFound, kNotFoundText);
  if (!base::iequals_ascii(request.host_header, server.host)) return text_reply(kNotFound, kNotFoundText);
  return nearby_route(request, server);
}

void nearby_connection(base::UniqueFd socket, const boost::asio::ip::tcp::endpoint& peer,
                       const std::shared_ptr<NearbyServer>& server, bool throttled) {
  const int fd = socket.get();
  // Set-up failures are left alone: the reads below fail on a socket that cannot be used.
  if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  set_timeout(fd, SO_RCVTIMEO, kReadLimit);
  set_timeout(fd, SO_SNDTIMEO, kSendLimit);
  const int on = 1;
  (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  Reader reader(fd, *server->clock);

  const std::optional<std::string> head = read_head(reader);
  if (!head) return;
  std::optional<ParsedHead> parsed = nearby_head_parse(*head);
  if (!parsed) return;
  NearbyRequest& request = parsed->request;
  if (!read_body(reader, request.body, parsed->body_length)) return;
  request.peer = peer;

  const SharingReply reply = nearby_answer(request, *server, throttled);
  if (send_all(fd, reply_head(reply))) (void)send_all(fd, reply.body);
}

}  // namespace tavro::app::sharing
