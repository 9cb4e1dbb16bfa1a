// Reading one request off a connection: the stream a server reads (plain, under one deadline on the server's
// clock; or TLS, "net/tls/tls_server.h"), the request read from it by the server's rules (a head of at most
// head_limit bytes (kHeadLimit unless the rules say) read by request_head_read, then exactly its body), and, after a
// refusal, the drain of what the client still sends so that closing does not reset the answer away before the client
// reads it.
//
//   DeadlineStream stream(socket.get(), clock, kReadLimit);
//   RequestRead read = request_read(stream, {.head = kStrictHead, .step = ReadStep::Exact});
//   if (!read.request) return;   // the nearby share answers no refusal
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "base/child.h"
#include "base/clock.h"
#include "net/reply.h"
#include "net/request_head.h"

namespace tavro::net {

// Stream: one connection's bytes, in and out.
class Stream {
 public:
  virtual ~Stream() = default;
  // receive: at most `into.size()` bytes; none when the stream ended, stalled past its bound or failed.
  virtual std::optional<std::size_t> receive(std::span<char> into) = 0;
  // send: all of `bytes`; false when a send failed.
  virtual bool send(std::string_view bytes) = 0;
};

// DeadlineStream: a blocking socket whose receives all end by one deadline, `limit` from its making on `clock`;
// sends are bounded by the socket's own send time-out.
class DeadlineStream final : public Stream {
 public:
  DeadlineStream(int socket, base::Clock& clock, base::Duration limit)
      : socket_(socket), clock_(clock), deadline_(clock.now() + limit) {}
  std::optional<std::size_t> receive(std::span<char> into) override;
  bool send(std::string_view bytes) override;

 private:
  int socket_;
  base::Clock& clock_;
  base::SteadyTime deadline_;
};

// ReadStep: how the stream is read. Exact: the head a byte at a time and then exactly the body, so that nothing
// after the request leaves the socket; Chunks: kReadChunk bytes at a time, and bytes past the declared body
// refuse the request (400).
enum class ReadStep : std::uint8_t { Exact = 0, Chunks = 1 };
inline constexpr std::size_t kReadChunk = 2048;

// ReadRules: the head's rules, the read's step, and the most bytes of a head, its blank line included.
struct ReadRules {
  HeadRules head;
  ReadStep step = ReadStep::Exact;
  std::size_t head_limit = kHeadLimit;
};

// RequestRead: a complete request, or the answer the reading refused it with (431 for a head without its end
// within the rules' head_limit bytes, else request_head_read's), or neither: the stream ended, stalled or failed first.
struct RequestRead {
  std::optional<Request> request;
  std::optional<HttpReply> refusal;
};

// request_read: one request off `stream` by `rules`; its peer is left for the caller to set.
RequestRead request_read(Stream& stream, const ReadRules& rules);

// request_drain: what the client of `socket` still sends after a refusal, dropped: its sending side shut first,
// then until it closes, a read fails, `most` bytes are dropped or `deadline` passes on `clock`.
void request_drain(const base::UniqueFd& socket, base::Clock& clock, base::SteadyTime deadline, std::size_t most);

}  // namespace tavro::net
