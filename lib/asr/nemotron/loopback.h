// Talking to the speech server on 127.0.0.1 with every wait bounded: plain HTTP requests, and the rule by which
// one asynchronous Asio operation runs on the calling thread until it completes or its deadline passes. Used by
// the Nemotron recognizer and its realtime stream; nothing here starts a thread.
//
//   auto reply = tavro::asr::loopback_http({.port = port, .target = "/ready", .timeout = std::chrono::seconds(1)});
//   if (reply && reply->status == 200) ready();
//   // else reply.error().message: "the connection was refused", "the request timed out", ...
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

#include "base/error.h"

namespace tavro::asr {

using LoopbackDeadline = std::chrono::steady_clock::time_point;

// LoopbackRequest: one request to a loopback server. The key in `authorization` is a secret: it appears in no
// error text.
struct LoopbackRequest {
  std::uint16_t port = 0;
  bool post = false;          // POST `body`, else GET
  std::string target = "/";   // the path
  std::string authorization;  // the Authorization header's value when not empty ("Bearer ...")
  std::string content_type;   // POST only
  std::string body;           // POST only
  std::chrono::nanoseconds timeout = std::chrono::seconds(30);  // the whole request, connecting included
  std::size_t max_body = 16 * 1024 * 1024;                      // longest reply body accepted
};

struct HttpResponse {
  unsigned status = 0;
  std::string body;
};

// loopback_http: sends the request to 127.0.0.1:port and reads the whole reply (any status). Fails with
// Timeout "the request timed out", Unavailable "the connection was refused", Io "the server closed the
// connection", InvalidInput "the reply is too large" or "the reply is not valid HTTP", or Io "the request
// failed: {system's text}".
[[nodiscard]] Result<HttpResponse> loopback_http(const LoopbackRequest& request);

// loopback_error: the Error for a failed socket operation, with the texts listed at loopback_http.
Error loopback_error(const boost::system::error_code& error);

// run_until: starts one asynchronous operation with `start(handler)` and runs `io` on this thread until the
// handler has been called or `deadline` passes. The operation's error comes back; when the deadline passes first
// `socket` is closed (the operation then ends, and with it every other operation on the socket) and the result
// is boost::asio::error::timed_out. Other handlers that are ready run too.
template <class Start>
boost::system::error_code run_until(boost::asio::io_context& io, boost::asio::ip::tcp::socket& socket,
                                    LoopbackDeadline deadline, Start&& start) {
  bool done = false;
  boost::system::error_code result;
  start([&done, &result](boost::system::error_code error, auto&&...) {
    done = true;
    result = error;
  });
  while (!done) {
    if (io.stopped()) io.restart();
    if (io.run_one_until(deadline) == 0 && !done) break;  // the deadline passed (or nothing is left to run)
  }
  if (done) return result;
  boost::system::error_code ignored;
  socket.close(ignored);
  while (!done) {
    if (io.stopped()) io.restart();
    if (io.run_one() == 0) break;
  }
  return boost::asio::error::timed_out;
}

}  // namespace tavro::asr
