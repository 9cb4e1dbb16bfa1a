// An in-process HTTPS and WSS server for the cloud tests (plain HTTP and "ws" too), on 127.0.0.1 at a port the
// system picks, scripted per test and recording everything it is sent. It runs on one named thread of its own
// and leaves no port open once it stops (at the latest when it is destroyed).
//
//   auto certificates = test_certificates();
//   auto server = FakeCloudServer::start({.certificate = certificates->local});
//   (*server)->answer("/v1/models", {.status = 200, .body = R"({"ok":true})"});
//   (*server)->answers("/flaky", {{.status = 503}, {.status = 200}});       // in turn, the last one repeated
//   (*server)->websocket("/listen", {.on_message = [](const RecordedMessage& m) {
//     return std::vector<WsAction>{WsAction::text(R"({"heard":true})")};
//   }});
//   ... make requests to (*server)->url("https", "/v1/models") ...
//   EXPECT_EQ((*server)->requests().at(0).header("x-goog-api-key"), "key");
//
//   (*server)->handle("/token", [](const RecordedRequest& r) { return HttpAnswer{.status = 401}; });
//
// A path without an answer or a websocket gets 404. An upgrade request to a path that has an HTTP answer gets
// that answer (a refused upgrade: {.status = 401}; a stalled one: {.stall = true}). Routes may be changed while
// the server runs; scripts run on the server's thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/error.h"
#include "base/thread.h"
#include "fakes/cloud/test_certificates.h"

namespace tavro::cloud::fakes {

using Headers = std::vector<std::pair<std::string, std::string>>;

// BodyPiece: one piece of a body sent as it comes, after a pause.
struct BodyPiece {
  base::Duration pause{};
  std::string bytes;
};

// HttpAnswer: how one request is answered.
struct HttpAnswer {
  std::uint16_t status = 200;
  Headers headers;                // besides Content-Length or Transfer-Encoding, which the server sets
  std::string body;               // sent whole, with its length
  std::vector<BodyPiece> pieces;  // when not empty: the body in these chunked pieces instead of `body`
  base::Duration head_delay{};    // a pause before the head
  bool stall = false;             // never answers (until the server stops)
  bool drop = false;              // closes the connection without answering
  std::string raw;                // when not empty: these bytes are the whole answer; then the connection closes
  bool close = false;             // "Connection: close", and the connection closes after the answer
};

// RecordedMessage: what arrived on a websocket, in order. Text and Binary are data messages; Ping, Pong and
// Close are control frames (Close: its code, 0 without one, and its reason in `data`).
struct RecordedMessage {
  enum class Kind : std::uint8_t { Text, Binary, Ping, Pong, Close };
  std::size_t connection = 0;
  Kind kind = Kind::Text;
  std::string data;
  std::uint16_t code = 0;
};

// WsAction: one step of a websocket script.
struct WsAction {
  enum class Kind : std::uint8_t { Text, Binary, Ping, Close, Raw, Pause, Drop, StopReading };
  Kind kind = Kind::Text;
  std::string data;        // Text, Binary, Ping: the payload; Close: the reason; Raw: the bytes
  std::uint16_t code = 0;  // Close: the code, 0 for a close message without code and reason
  base::Duration pause{};  // Pause

  static WsAction text(std::string data) { return {Kind::Text, std::move(data)}; }
  static WsAction binary(std::string data) { return {Kind::Binary, std::move(data)}; }
  static WsAction ping(std::string payload = {}) { return {Kind::Ping, std::move(payload)}; }
  // close: the closing handshake: the close message, then the client's answer is read.
  static WsAction close(std::uint16_t code = 0, std::string reason = {}) {
    return {Kind::Close, std::move(reason), code};
  }
  // raw: bytes written as they are, past the websocket's framing (a malformed or over-long frame).
  static WsAction raw(std::string bytes) { return {Kind::Raw, std::move(bytes)}; }
  static WsAction wait(base::Duration pause) { return {Kind::Pause, {}, 0, pause}; }
  // drop: closes the TCP connection without a closing handshake.
  static WsAction drop() { return {Kind::Drop}; }
  // stop_reading: the server reads nothing more from this connection (a peer that stops reading).
  static WsAction stop_reading() { return {Kind::StopReading}; }
};

// close_frame: the bytes of a server's close frame with `code` and `reason` of any length (past 123 bytes
// it breaks the protocol's limit on purpose).
std::string close_frame(std::uint16_t code, std::string_view reason);

// WsRoute: a websocket path: what the server does once the upgrade is done, and on each data message.
struct WsRoute {
  std::vector<WsAction> on_open;
  std::function<std::vector<WsAction>(const RecordedMessage& message)> on_message;
};

// RecordedRequest: one request as it arrived.
struct RecordedRequest {
  std::size_t connection = 0;  // the connection's number, from 1 in the order they were accepted
  std::string method;
  std::string target;  // path and query
  Headers headers;
  std::string body;

  // header: the first value of the header `name` (any case), "" when there is none.
  std::string header(std::string_view name) const;
  bool has_header(std::string_view name) const;
};

struct FakeServerOptions {
  bool tls = true;           // HTTPS and WSS; false: plain HTTP and "ws"
  CertifiedKey certificate;  // with tls
  bool stall_tls = false;    // accept connections but never answer TLS
  int receive_buffer = 0;    // the accepted sockets' receive buffer in bytes; 0: the system's
  std::uint16_t port = 0;    // 0: a free port the system picks; else this one (a server started again)
};

// HttpHandler: answers a request from what it carries; runs on the server's thread.
using HttpHandler = std::function<HttpAnswer(const RecordedRequest& request)>;

class FakeCloudServer {
 public:
  // start: listens on 127.0.0.1 at a free port and serves on the thread "tavro-fake-cloud". Fails with the
  // reason (a certificate that does not load, no port, no thread).
  [[nodiscard]] static Result<std::unique_ptr<FakeCloudServer>> start(FakeServerOptions options);

  FakeCloudServer(const FakeCloudServer&) = delete;
  FakeCloudServer& operator=(const FakeCloudServer&) = delete;
  ~FakeCloudServer();  // stop()

  // stop: closes the listening socket and every connection, and joins the thread. Idempotent.
  void stop();

  std::uint16_t port() const { return port_; }
  // url: "{scheme}://127.0.0.1:{port}{path}".
  std::string url(std::string_view scheme, std::string_view path) const;

  void answer(const std::string& path, HttpAnswer answer);
  void answers(const std::string& path, std::vector<HttpAnswer> answers);
  // handle: `path` is answered by `handler` from now on (in place of any answers).
  void handle(const std::string& path, HttpHandler handler);
  void websocket(const std::string& path, WsRoute route);

  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedMessage> messages() const;
  std::size_t connections() const;  // accepted so far

  // await_requests / await_messages / await_connections: whether at least n had arrived within `timeout`
  // (real time: this waits for another thread's traffic, not for a timer rule).
  bool await_requests(std::size_t n, base::Duration timeout = std::chrono::seconds(10)) const;
  bool await_messages(std::size_t n, base::Duration timeout = std::chrono::seconds(10)) const;
  bool await_connections(std::size_t n, base::Duration timeout = std::chrono::seconds(10)) const;
  // await_messages_that: whether the messages so far came to satisfy `ready` within `timeout` (called under the
  // server's lock: it must not call back into the server).
  bool await_messages_that(const std::function<bool(const std::vector<RecordedMessage>&)>& ready,
                           base::Duration timeout = std::chrono::seconds(10)) const;

  struct Impl;

 private:
  explicit FakeCloudServer(std::unique_ptr<Impl> impl);
  bool await(const std::function<bool()>& ready, base::Duration timeout) const;

  std::unique_ptr<Impl> impl_;
  std::uint16_t port_ = 0;
  base::Thread thread_;
};

}  // namespace tavro::cloud::fakes
