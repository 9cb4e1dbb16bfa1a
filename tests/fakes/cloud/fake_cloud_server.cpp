#include "fakes/cloud/fake_cloud_server.h"

#include <algorithm>
#include <exception>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace tavro::cloud::fakes {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = net::ip::tcp;
using net::awaitable;
using net::use_awaitable;

namespace {

// Both limits are 64 MiB. They replace Beast's lower defaults, under which a large upload or
// message would end the connection with an error.
constexpr std::size_t kMaxRequestBody = 64 * 1024 * 1024;
constexpr std::size_t kMaxMessage = 64 * 1024 * 1024;

// Compares header names without regard to ASCII case, so "Content-Type" matches "content-type".
// The sizes are compared first because std::equal reads b for the full length of a.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

// The mutex guards the containers and the counter declared below it. The members above it are set
// up before the server thread starts and destroyed after it has joined, so the coroutines use them
// without locking. Declaration order matters too: members are destroyed in reverse, so the
// acceptor goes before io, and io before tls.
struct FakeCloudServer::Impl {
  FakeServerOptions options;
  std::optional<ssl::context> tls;    // outlives every connection (they end with `io`)
  std::optional<net::io_context> io;  // reset by stop(): that destroys every connection
  std::optional<tcp::acceptor> acceptor;

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::map<std::string, std::vector<HttpAnswer>> http_routes;
  std::map<std::string, HttpHandler> http_handlers;
  // Number of scripted answers already given per path; next_answer() uses it as the index into
  // http_routes.
  std::map<std::string, std::size_t> served;
  std::map<std::string, WsRoute> ws_routes;
  std::vector<RecordedRequest> requests;
  std::vector<RecordedMessage> messages;
  std::size_t connections = 0;

  void record(RecordedMessage message) {
    {
      std::lock_guard lock(mutex);
      messages.push_back(std::move(message));
    }
    changed.notify_all();
  }

  // Picks the answer for one request: a handler if the path has one, else the next entry of its
  // list. The last entry repeats, so with two answers the requests get entries 0, 1, 1, 1 and so
  // on. An unknown path or an empty list gives a 404.
  HttpAnswer next_answer(const std::string& path, const RecordedRequest& request) {
    std::unique_lock lock(mutex);
    if (const auto handler = http_handlers.find(path); handler != http_handlers.end()) {
      // Copied while the lock is held, because once it is released another thread may replace or
      // erase the map entry.
      const HttpHandler handle = handler->second;
      lock.unlock();  // the handler may look at the server
      return handle(request);
    }
    const auto found = http_routes.find(path);
    if (found == http_routes.end() || found->second.empty()) return HttpAnswer{.status = 404, .body = "not found"};
    std::size_t& count = served[path];
    const HttpAnswer& answer = found->second[std::min(count, found->second.size() - 1)];
    ++count;
    // The return value is copied out before the lock is released, so a later answers() call cannot
    // invalidate it.
    return answer;
  }
};

namespace {

using Impl = FakeCloudServer::Impl;

awaitable<void> wait_for(base::Duration pause) {
  net::steady_timer timer(co_await net::this_coro::executor, pause);
  co_await timer.async_wait(use_awaitable);
}

// Until the server stops: its end destroys the waiting connection.
awaitable<void> wait_forever() {
  net::steady_timer timer(co_await net::this_coro::executor, net::steady_timer::time_point::max());
  co_await timer.async_wait(use_awaitable);
}

// Chunk sizes in HTTP are written in hexadecimal. Digits come out lowest first and are inserted at
// the front: 300 gives c, then 2, then 1, so "12c". The do-while makes 0 yield "0" rather than an
// empty string.
std::string hex(std::size_t n) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[n % 16]);
    n /= 16;
  } while (n != 0);
  return out;
}

// Runs a websocket script; false when the connection is over (closed, dropped, or no longer read).
template <class Ws>
awaitable<bool> run_actions(Ws& ws, const std::vector<WsAction>& actions) {
  // Actions run strictly in order and nothing is read from the client between them, so a Pause
  // also delays the handling of incoming messages and pings.
  for (const WsAction& action : actions) {
    switch (action.kind) {
      case WsAction::Kind::Text:
      case WsAction::Kind::Binary:
        ws.text(action.kind == WsAction::Kind::Text);
        co_await ws.async_write(net::buffer(action.data), use_awaitable);
        break;
      case WsAction::Kind::Ping: co_await ws.async_ping(websocket::ping_data(action.data), use_awaitable); break;
      case WsAction::Kind::Close:
        // Code 0 sends a close frame without code or reason, so action.data is ignored in that
        // case. The call also waits for the peer's side of the closing handshake.
        co_await ws.async_close(
            action.code == 0 ? websocket::close_reason()
                             : websocket::close_reason(static_cast<websocket::close_code>(action.code), action.data),
            use_awaitable);
        co_return false;
      case WsAction::Kind::Raw:
        // Writes below the websocket layer, so the bytes go out without framing. This is how a
        // hand-built frame, such as one from close_frame(), reaches the client.
        co_await net::async_write(ws.next_layer(), net::buffer(action.data), use_awaitable);
        break;
      case WsAction::Kind::Pause: co_await wait_for(action.pause); break;
      case WsAction::Kind::Drop: {
        beast::error_code ignored;
        // Closes the TCP socket directly, so the client sees neither a websocket close frame nor a
        // TLS shutdown.
        beast::get_lowest_layer(ws).close(ignored);
        co_return false;
      }
      case WsAction::Kind::StopReading: co_await wait_forever(); co_return false;
    }
  }
  co_return true;
}

// The stream, request and route are taken by value so that they live in this coroutine's frame.
// The route is a private copy: a later websocket() call for the same path affects new connections
// only.
template <class Stream>
awaitable<void> serve_websocket(Impl& impl, Stream stream, http::request<http::string_body> request, WsRoute route,
                                std::size_t id) {
  websocket::stream<Stream> ws(std::move(stream));
  ws.read_message_max(kMaxMessage);
  // Each scripted message leaves as a single frame instead of being split at the write buffer's
  // size.
  ws.auto_fragment(false);
  // Beast calls this from within a read, since control frames are not returned by async_read. For
  // a close frame the payload is just the reason text, which is why the code is taken from
  // ws.reason().
  ws.control_callback([&impl, &ws, id](websocket::frame_type kind, beast::string_view payload) {
    RecordedMessage message{.connection = id, .data = std::string(payload)};
    if (kind == websocket::frame_type::ping) {
      message.kind = RecordedMessage::Kind::Ping;
    } else if (kind == websocket::frame_type::pong) {
      message.kind = RecordedMessage::Kind::Pong;
    } else {
      message.kind = RecordedMessage::Kind::Close;
      message.code = static_cast<std::uint16_t>(ws.reason().code);  // close_code::none is 0
    }
    impl.record(std::move(message));
  });
  // The upgrade request was already read by serve_http(), so it is passed in here instead of being
  // read from the stream again.
  co_await ws.async_accept(request, use_awaitable);
  if (!co_await run_actions(ws, route.on_open)) co_return;
  beast::flat_buffer buffer;
  for (;;) {
    auto [error, size] = co_await ws.async_read(buffer, net::as_tuple(use_awaitable));
    if (error) co_return;  // a close (recorded by the control callback) or the connection's end
    RecordedMessage message{.connection = id,
                            .kind = ws.got_text() ? RecordedMessage::Kind::Text : RecordedMessage::Kind::Binary,
                            .data = beast::buffers_to_string(buffer.data())};
    // Without this the next message would be appended to the old one, since async_read adds to
    // what the buffer holds.
    buffer.consume(buffer.size());
    impl.record(message);
    std::vector<WsAction> actions;
    // Runs on the server thread without the lock, after the message is recorded. With no
    // on_message the action list stays empty and the loop just keeps reading.
    if (route.on_message) actions = route.on_message(message);
    if (!co_await run_actions(ws, actions)) co_return;
  }
}

template <class Stream>
awaitable<void> serve_http(Impl& impl, Stream stream, std::size_t id) {
  // Kept outside the loop because a read may take in the start of the next request; a parser, in
  // contrast, serves for one message only.
  beast::flat_buffer buffer;
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(kMaxRequestBody);
    // Errors throw here, including the client closing a kept-alive connection; serve() catches
    // them and ends the connection.
    co_await http::async_read(stream, buffer, parser, use_awaitable);
    http::request<http::string_body> request = parser.release();
    const std::string target(request.target());
    // Routes ignore the query: "/a?x=1" looks up "/a". Without a '?' find() returns npos and
    // substr() keeps the whole target.
    const std::string path = target.substr(0, target.find('?'));
    RecordedRequest recorded{
        .connection = id, .method = std::string(request.method_string()), .target = target, .body = request.body()};
    for (const auto& field : request) recorded.headers.emplace_back(field.name_string(), field.value());
    std::optional<WsRoute> route;
    {
      std::lock_guard lock(impl.mutex);
      // Recorded before any answer is chosen, so await_requests() also sees requests that are then
      // stalled or dropped.
      impl.requests.push_back(recorded);
      // A websocket route applies to upgrade requests only. A plain request to the same path, or
      // an upgrade to a path without such a route, goes on to next_answer().
      if (const auto found = impl.ws_routes.find(path);
          websocket::is_upgrade(request) && found != impl.ws_routes.end()) {
        route = found->second;
      }
    }
    impl.changed.notify_all();
    if (route) {
      co_await serve_websocket(impl, std::move(stream), std::move(request), std::move(*route), id);
      co_return;
    }

    const HttpAnswer answer = impl.next_answer(path, recorded);
    // The order sets the precedence: the delay applies to every kind of answer, then stall wins
    // over drop, drop over raw, and raw over the regular response. Raw bytes are sent unchanged
    // and the connection then closes.
    if (answer.head_delay > base::Duration::zero()) co_await wait_for(answer.head_delay);
    if (answer.stall) co_await wait_forever();
    if (answer.drop) co_return;  // the connection closes with this frame
    if (!answer.raw.empty()) {
      co_await net::async_write(stream, net::buffer(answer.raw), use_awaitable);
      co_return;
    }
    const bool keep = request.keep_alive() && !answer.close;
    if (answer.pieces.empty()) {
      http::response<http::string_body> response;
      response.version(11);
      response.result(answer.status);
      for (const auto& [name, value] : answer.headers) response.set(name, value);
      response.body() = answer.body;
      response.keep_alive(keep);
      // Must follow the body assignment, because it derives the framing headers such as
      // Content-Length from the body.
      response.prepare_payload();
      co_await http::async_write(stream, response, use_awaitable);
    } else {
      // With pieces the response is written by hand as chunks, so that each one can be sent at its
      // own time; answer.body is not used.
      std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " +
                         std::string(http::obsolete_reason(static_cast<http::status>(answer.status))) + "\r\n";
      for (const auto& [name, value] : answer.headers) head += name + ": " + value + "\r\n";
      head += keep ? "Transfer-Encoding: chunked\r\n\r\n" : "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
      co_await net::async_write(stream, net::buffer(head), use_awaitable);
      for (const BodyPiece& piece : answer.pieces) {
        // The pause comes before the check for empty bytes, so a piece without bytes acts as a
        // pure delay.
        if (piece.pause > base::Duration::zero()) co_await wait_for(piece.pause);
        if (piece.bytes.empty()) continue;  // an empty chunk would end the body
        // Size in hex, line break, data, line break: the piece "hello" becomes "5\r\nhello\r\n".
        const std::string chunk = hex(piece.bytes.size()) + "\r\n" + piece.bytes + "\r\n";
        co_await net::async_write(stream, net::buffer(chunk), use_awaitable);
      }
      co_await net::async_write(stream, net::buffer(std::string_view("0\r\n\r\n")), use_awaitable);
    }
    if (!keep) co_return;
  }
}

awaitable<void> serve(Impl& impl, tcp::socket socket, std::size_t id) {
  try {
    if (!impl.options.tls) {
      co_await serve_http(impl, std::move(socket), id);
      co_return;
    }
    // The TCP connection is accepted but the handshake never begins, so a client waits in its TLS
    // setup. Without options.tls this setting has no effect.
    if (impl.options.stall_tls) co_await wait_forever();
    beast::ssl_stream<tcp::socket> stream(std::move(socket), *impl.tls);
    co_await stream.async_handshake(ssl::stream_base::server, use_awaitable);
    co_await serve_http(impl, std::move(stream), id);
  } catch (const std::exception&) {
    // The client went away or broke the protocol: this connection ends.
  }
}

awaitable<void> accept_connections(Impl& impl) {
  for (;;) {
    auto [error, socket] = co_await impl.acceptor->async_accept(net::as_tuple(use_awaitable));
    if (error) co_return;  // stopped
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);  // small answers leave at once, as a real server's do
    std::size_t id = 0;
    {
      std::lock_guard lock(impl.mutex);
      // Ids start at 1, and the latest id is also the total that connections() reports.
      id = ++impl.connections;
    }
    impl.changed.notify_all();
    // Spawned separately so that the accept loop goes on at once while this connection is served.
    net::co_spawn(*impl.io, serve(impl, std::move(socket), id), net::detached);
  }
}

}  // namespace

// Builds an unmasked websocket close frame byte by byte: 0x88 marks a final frame with the close
// opcode, then come the length, the code in network byte order and the reason. Code 1000 with
// "bye" has length 5 and gives 88 05 03 e8 followed by the text.
std::string close_frame(std::uint16_t code, std::string_view reason) {
  const std::size_t length = reason.size() + 2;
  std::string frame = "\x88";
  if (length <= 125) {
    frame.push_back(static_cast<char>(length));
  } else {
    // 126 announces a 16-bit length, high byte first: a 200-byte reason makes length 202, written
    // as 7e 00 ca. The protocol limits control payloads to 125 bytes, so this form goes beyond
    // what it permits.
    frame.push_back(static_cast<char>(126));
    frame.push_back(static_cast<char>((length >> 8) & 0xff));
    frame.push_back(static_cast<char>(length & 0xff));
  }
  frame.push_back(static_cast<char>(code >> 8));
  frame.push_back(static_cast<char>(code & 0xff));
  frame.append(reason);
  return frame;
}

// Returns the first match. A missing header and one with an empty value both give an empty string;
// has_header() tells them apart.
std::string RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (same_name(key, name)) return value;
  }
  return {};
}

bool RecordedRequest::has_header(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& field) { return same_name(field.first, name); });
}

Result<std::unique_ptr<FakeCloudServer>> FakeCloudServer::start(FakeServerOptions options) {
  auto impl = std::make_unique<Impl>();
  impl->options = std::move(options);
  if (impl->options.tls) {
    impl->tls.emplace(ssl::context::tls_server);
    beast::error_code error;
    impl->tls->use_certificate_chain_file(impl->options.certificate.certificate.string(), error);
    if (!error) impl->tls->use_private_key_file(impl->options.certificate.key.string(), ssl::context::pem, error);
    if (error) return fail(ErrorKind::InvalidInput, "the fake server's certificate does not load");
  }
  impl->io.emplace();
  impl->acceptor.emplace(*impl->io);
  beast::error_code error;
  const tcp::endpoint local(net::ip::address_v4::loopback(), impl->options.port);
  impl->acceptor->open(local.protocol(), error);
  // Each setup step runs only if the ones before it succeeded, so error keeps the first failure.
  // Address reuse has to be set before bind() to have an effect.
  if (!error) impl->acceptor->set_option(net::socket_base::reuse_address(true), error);
  if (!error && impl->options.receive_buffer > 0) {
    // Set on the listening socket before listen(), because accepted sockets inherit their receive
    // buffer size from it.
    impl->acceptor->set_option(net::socket_base::receive_buffer_size(impl->options.receive_buffer), error);
  }
  if (!error) impl->acceptor->bind(local, error);
  if (!error) impl->acceptor->listen(net::socket_base::max_listen_connections, error);
  if (error) return fail(ErrorKind::Unavailable, "the fake server could not listen: " + error.message());
  // Read back from the socket, since with options.port 0 the system picks a free port.
  const std::uint16_t port = impl->acceptor->local_endpoint().port();
  // Spawned before the thread calls run(), which would return at once if the io_context had no
  // work. Clients can already connect by then, as the socket is listening.
  net::co_spawn(*impl->io, accept_connections(*impl), net::detached);

  std::unique_ptr<FakeCloudServer> server(new FakeCloudServer(std::move(impl)));
  server->port_ = port;
  // The raw pointer stays valid because the server owns the Impl on the heap and stop() joins this
  // thread before anything in it is torn down.
  auto thread = base::spawn_thread({.name = "tavro-fake-cloud"}, [impl = server->impl_.get()] { impl->io->run(); });
  if (!thread) return fail(ErrorKind::Unavailable, "the fake server's thread could not start");
  server->thread_ = std::move(*thread);
  return server;
}

FakeCloudServer::FakeCloudServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

FakeCloudServer::~FakeCloudServer() { stop(); }

// A second call does nothing, as io is empty by then. It must not be called from a handler or
// on_message: those run on the server thread, which would then join itself.
void FakeCloudServer::stop() {
  if (!impl_->io) return;
  // Posted so that the acceptor is closed on the thread that uses it. io->stop() makes run()
  // return even while connections are still suspended.
  net::post(*impl_->io, [impl = impl_.get()] {
    beast::error_code ignored;
    impl->acceptor->close(ignored);
    impl->io->stop();
  });
  thread_.join();
  impl_->acceptor.reset();
  // Destroys the suspended coroutines and with them their sockets. This has to wait for the join,
  // or a coroutine could still be running.
  impl_->io.reset();
}

std::string FakeCloudServer::url(std::string_view scheme, std::string_view path) const {
  return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void FakeCloudServer::answer(const std::string& path, HttpAnswer answer) { answers(path, {std::move(answer)}); }

// Replaces whatever the path had. The handler must go, since next_answer() prefers it, and the
// count returns to 0 so that the new list starts at its first entry.
void FakeCloudServer::answers(const std::string& path, std::vector<HttpAnswer> answers) {
  std::lock_guard lock(impl_->mutex);
  impl_->http_handlers.erase(path);
  impl_->http_routes[path] = std::move(answers);
  impl_->served[path] = 0;
}

void FakeCloudServer::handle(const std::string& path, HttpHandler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->http_routes.erase(path);
  impl_->http_handlers[path] = std::move(handler);
}

void FakeCloudServer::websocket(const std::string& path, WsRoute route) {
  std::lock_guard lock(impl_->mutex);
  impl_->ws_routes[path] = std::move(route);
}

// Returns a copy taken under the lock, so the result does not change while the server goes on
// recording.
std::vector<RecordedRequest> FakeCloudServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

std::vector<RecordedMessage> FakeCloudServer::messages() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->messages;
}

std::size_t FakeCloudServer::connections() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->connections;
}

// Returns true at once if ready() already holds, and otherwise checks it again on every
// notification until the timeout; the result is its last value. ready() runs with the mutex held,
// so it has to read impl_ directly: calling requests() or messages() from it would lock the same
// mutex twice.
bool FakeCloudServer::await(const std::function<bool()>& ready, base::Duration timeout) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, timeout, ready);
}

// n is a total since the server started, not a number of further requests. To wait for one more,
// pass the current count plus one.
bool FakeCloudServer::await_requests(std::size_t n, base::Duration timeout) const {
  return await([&] { return impl_->requests.size() >= n; }, timeout);
}

bool FakeCloudServer::await_messages(std::size_t n, base::Duration timeout) const {
  return await([&] { return impl_->messages.size() >= n; }, timeout);
}

// ready receives the live list under the lock, so it must not call back into the server or keep
// the reference.
bool FakeCloudServer::await_messages_that(const std::function<bool(const std::vector<RecordedMessage>&)>& ready,
                                          base::Duration timeout) const {
  return await([&] { return ready(impl_->messages); }, timeout);
}

bool FakeCloudServer::await_connections(std::size_t n, base::Duration timeout) const {
  return await([&] { return impl_->connections >= n; }, timeout);
}

}  // namespace tavro::cloud::fakes
