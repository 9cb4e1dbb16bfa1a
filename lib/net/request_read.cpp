#include "net/request_read.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <string>
#include <utility>

#include "net/socket.h"

namespace tavro::net {
namespace {

// The slice of real time one wait of the drain lasts, so that the server's clock is looked at again.
constexpr int kDrainSliceMs = 100;

timeval timeval_of(base::Duration d) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
  return {.tv_sec = static_cast<time_t>(micros / 1'000'000), .tv_usec = static_cast<suseconds_t>(micros % 1'000'000)};
}

// exact_head: the bytes up to and including the first CR LF CR LF, taken one at a time so that nothing after
// the blank line leaves the socket; none when the stream failed first, or the head reached `limit` bytes
// without its end (`too_large` then set).
std::optional<std::string> exact_head(Stream& stream, std::size_t limit, bool& too_large) {
  std::string head;
  head.reserve(1024);
  while (!head.ends_with("\r\n\r\n")) {
    if (head.size() >= limit) {
      too_large = true;
      return std::nullopt;
    }
    char byte = 0;
    if (!stream.receive(std::span<char>(&byte, 1))) return std::nullopt;
    head.push_back(byte);
  }
  return head;
}

bool exact_body(Stream& stream, std::string& body, std::size_t length) {
  body.assign(length, '\0');
  std::size_t have = 0;
  while (have < length) {
    const std::optional<std::size_t> got = stream.receive(std::span<char>(body.data() + have, length - have));
    if (!got) return false;
    have += *got;
  }
  return true;
}

// read_chunk: appends up to kReadChunk bytes; false when the client ended, stalled or failed.
bool read_chunk(Stream& stream, std::string& buffer) {
  std::array<char, kReadChunk> chunk{};
  const std::optional<std::size_t> got = stream.receive(chunk);
  if (!got || *got == 0) return false;
  buffer.append(chunk.data(), *got);
  return true;
}

RequestRead read_exact(Stream& stream, const ReadRules& read) {
  const HeadRules& rules = read.head;
  bool too_large = false;
  const std::optional<std::string> head = exact_head(stream, read.head_limit, too_large);
  if (!head) return too_large ? RequestRead{.refusal = text_reply(kHeadTooLarge, kTooLargeText)} : RequestRead{};
  std::expected<RequestHead, HttpReply> parsed = request_head_read(*head, rules);
  if (!parsed) return {.refusal = std::move(parsed.error())};
  Request& request = parsed->request;
  if (!exact_body(stream, request.body, parsed->body_length)) return {};
  return {.request = std::move(request)};
}

RequestRead read_chunks(Stream& stream, const ReadRules& read) {
  const HeadRules& rules = read.head;
  std::string buffer;
  std::optional<std::size_t> end;
  while (true) {
    if (!read_chunk(stream, buffer)) return {};
    if ((end = head_end(buffer))) break;
    if (buffer.size() >= read.head_limit) return {.refusal = text_reply(kHeadTooLarge, kTooLargeText)};
  }
  std::expected<RequestHead, HttpReply> parsed = request_head_read(std::string_view(buffer).substr(0, *end), rules);
  if (!parsed) return {.refusal = std::move(parsed.error())};
  Request& request = parsed->request;
  request.body = buffer.substr(*end);
  while (request.body.size() < parsed->body_length) {
    if (!read_chunk(stream, request.body)) return {};
  }
  if (request.body.size() > parsed->body_length) return {.refusal = text_reply(kBadRequest, kBadRequestText)};
  return {.request = std::move(request)};
}

}  // namespace

std::optional<std::size_t> DeadlineStream::receive(std::span<char> into) {
  const base::Duration left = deadline_ - clock_.now();
  const timeval t = timeval_of(left);
  // A time-out of zero would mean "wait for ever": what rounds down to it is no time left.
  if (left <= base::Duration::zero() || (t.tv_sec == 0 && t.tv_usec == 0)) return std::nullopt;
  if (::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t) != 0) return std::nullopt;
  ssize_t got = 0;
  do {
    got = ::recv(socket_, into.data(), into.size(), 0);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return std::nullopt;
  return static_cast<std::size_t>(got);
}

bool DeadlineStream::send(std::string_view bytes) { return send_all(socket_, bytes); }

RequestRead request_read(Stream& stream, const ReadRules& rules) {
  return rules.step == ReadStep::Exact ? read_exact(stream, rules) : read_chunks(stream, rules);
}

void request_drain(const base::UniqueFd& socket, base::Clock& clock, base::SteadyTime deadline, std::size_t most) {
  (void)::shutdown(socket.get(), SHUT_WR);
  std::size_t dropped = 0;
  std::array<char, 4096> sink{};
  while (dropped < most && clock.now() < deadline) {
    pollfd waiting{.fd = socket.get(), .events = POLLIN, .revents = 0};
    const int ready = ::poll(&waiting, 1, kDrainSliceMs);
    if (ready < 0) return;
    if (ready == 0) continue;
    const ssize_t got = ::recv(socket.get(), sink.data(), sink.size(), 0);
    if (got <= 0) return;
    dropped += static_cast<std::size_t>(got);
  }
}

}  // namespace tavro::net
