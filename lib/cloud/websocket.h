// One websocket connection in the client role, plain for "ws" addresses and TLS for "wss": the opening
// (address, port, resolver, TCP, TLS, upgrade) and bounded sends, reads and a close. The cloud stream builds
// its "stream: " texts on it; the cloud voice opens its connections here and words its own texts from the
// error's kind.
//
//   auto url = TAVRO_TRY(cloud_url_parse(address));
//   auto socket = websocket_open(url, {.timeout = 3s, .authorization = "Bearer " + token});
//   if (!socket) return voice_failure(socket.error());     // kind Status: socket.error().code is the HTTP status
//   auto sent = websocket_send(*socket, WebSocketData::Text, R"({"text":"hi"})", deadline_after(now, 3s));
//   auto message = websocket_read(*socket, deadline);     // a message, nothing by the deadline, or an error
//   websocket_close(*socket, deadline);
//
// Every wait is bounded: the opening by its time-out, each send and the close by the deadline they are given,
// each read by its deadline. A read that waits out its deadline leaves the connection as it was: one read is
// kept pending and makes progress whenever a call here runs the connection's I/O, so a message half received at
// a deadline is finished by the next call. Pings are answered by the connection itself. Deadlines here are
// real time: they wait for the network. A connection belongs to one thread at a time; nothing here starts a
// thread or writes a diagnostic. Texts never hold the address, a header or a message.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/error.h"
#include "cloud/cloud_url.h"
#include "cloud/trust_roots.h"

namespace tavro::cloud {

struct WebSocketError {
  enum class Kind : std::uint8_t {
    Scheme,       // "the address's scheme is not ws or wss"
    Insecure,     // "an authorization is sent only over wss": a secret is never sent in clear
    Resolve,      // the resolver failed: the system's text
    NoAddress,    // "host not found": the resolver found no address
    Connect,      // no address accepted the TCP connection in time: the system's text of the last attempt
    Interrupted,  // "the handshake was interrupted": TLS or the upgrade did not finish within the time-out
    Status,       // "HTTP {code}": the server answered the upgrade with another status than 101
    Handshake,    // the TLS or websocket library's description (a refused certificate, a wrong accept key, ...)
    Closed,       // "the session closed {text}": the server's close message, its reason in `text`
    Gone,         // "the session closed": the connection had ended or was closed before this call
    Failed,       // a read or send failed: the library's or the system's description
    SendTimeout,  // "the send did not finish in time": the peer took no bytes before the deadline
  };

  Kind kind = Kind::Failed;
  std::string text;        // Resolve, Connect, Handshake, Failed: the description; Closed: the close reason
  std::uint16_t code = 0;  // Status: the HTTP status; Closed: the close code, 0 when the message had none

  // display: the text of the kind, as listed at Kind.
  std::string display() const;

  friend bool operator==(const WebSocketError&, const WebSocketError&) = default;
};

// to_error: `error` as a tavro::Error with its display text: Scheme and Insecure are InvalidInput; Resolve,
// NoAddress, Connect and Status Unavailable; Interrupted and SendTimeout Timeout; the others Io.
Error to_error(const WebSocketError& error);

enum class WebSocketData : std::uint8_t { Text, Binary };

// WebSocketMessage: one whole data message.
struct WebSocketMessage {
  WebSocketData type = WebSocketData::Text;
  std::string data;
};

inline constexpr std::size_t kWebSocketMaxMessage = 16 * 1024 * 1024;

struct WebSocketOptions {
  // The TCP connect time-out (every address tried within it), and again the time-out of the handshake.
  base::Duration timeout = std::chrono::seconds(10);
  // The whole value of the "authorization" header; empty: no such header. Checked with header_value_usable by
  // the caller; refused over "ws" here.
  std::string authorization;
  TrustRoots roots = TrustRoots::built_in();
  std::size_t max_message = kWebSocketMaxMessage;  // a longer message from the server fails the read
};

namespace internal {
struct WebSocketState;
}

template <class T>
using WebSocketResult = std::expected<T, WebSocketError>;

// WebSocket: an open connection, or nothing once moved from. Movable, not copyable.
// Dropping it closes the TCP connection without a closing handshake.
class WebSocket {
 public:
  explicit WebSocket(std::unique_ptr<internal::WebSocketState> state);
  WebSocket(WebSocket&&) noexcept;
  WebSocket& operator=(WebSocket&&) noexcept;
  ~WebSocket();

 private:
  friend WebSocketResult<std::optional<WebSocketMessage>> websocket_read(WebSocket&, base::SteadyTime);
  friend WebSocketResult<void> websocket_send(WebSocket&, WebSocketData, std::string_view, base::SteadyTime);
  friend void websocket_close(WebSocket&, base::SteadyTime);

  std::unique_ptr<internal::WebSocketState> state_;
};

// websocket_open: opens a connection to `url`, in this order: the scheme ("ws" or "wss", else Scheme); an
// authorization over "ws" (Insecure); the port (cloud_url_port); the system resolver (Resolve, NoAddress); TCP
// to each resolved address in turn until one accepts, all within options.timeout (Connect); Nagle's algorithm
// off (a failure is ignored); for "wss" TLS with the server name sent and checked and the chain checked
// against options.roots only; the upgrade request (GET of url.target with Host, Connection, Upgrade,
// Sec-WebSocket-Version 13, a fresh Sec-WebSocket-Key and the authorization) answered within options.timeout
// (Interrupted, Status, Handshake). A failure leaves no socket behind. The resolver is the system's, with its own
// time limits.
[[nodiscard]] WebSocketResult<WebSocket> websocket_open(const CloudUrl& url, const WebSocketOptions& options);

// websocket_read: the next data message that arrives before `deadline`, or nullopt when none has by then
// (messages that came in during an earlier call are returned first, at once). When the connection ended, the
// first read after it tells how (Closed with the server's code and reason, or Failed, among them an end of the
// connection without a close message) and every later one fails with Gone.
[[nodiscard]] WebSocketResult<std::optional<WebSocketMessage>> websocket_read(WebSocket& socket,
                                                                              base::SteadyTime deadline);

// websocket_send: sends `data` as one message of `type` and flushes it. Fails with Gone on a connection that
// ended, SendTimeout when the peer has not taken every byte by `deadline`, Failed otherwise; after a failure
// the connection has ended.
[[nodiscard]] WebSocketResult<void> websocket_send(WebSocket& socket, WebSocketData type, std::string_view data,
                                                   base::SteadyTime deadline);

// websocket_close: on a connection that has not ended, sends a close message without code or reason and
// flushes it, waiting at most until `deadline` and not for the server's reply; then drops the connection.
// Errors are ignored; afterwards every call fails with Gone.
void websocket_close(WebSocket& socket, base::SteadyTime deadline);

}  // namespace tavro::cloud
