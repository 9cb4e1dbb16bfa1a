// A raw client of the nearby share's connections in the tests: a real TCP connection on 127.0.0.1 to one
// nearby_connection running on a thread of its own, bytes written exactly as given, and everything read back
// until the server closes (bounded by 20 s of real time).
//
//   RawConnection connection(server, /*throttled=*/false);
//   RawExchange got = connection.exchange("GET /token/ HTTP/1.1\r\nHost: ...\r\n\r\n");
//   EXPECT_TRUE(got.closed); EXPECT_EQ(got.bytes.substr(0, 15), "HTTP/1.1 200 OK");
#pragma once

#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/testing/eventually.h"
#include "net/socket.h"
#include "sharing/nearby/nearby_connection.h"

namespace tavro::app::sharing::testing {

struct RawExchange {
  std::string bytes;    // all the server sent
  bool closed = false;  // the server closed (an end of stream or a reset), not the patience that ran out
};

class RawConnection {
 public:
  RawConnection(std::shared_ptr<NearbyServer> server, bool throttled) {
    base::UniqueFd listener = net::tcp_listen({127, 0, 0, 1}).value();
    const std::uint16_t port = net::local_port(listener).value();
    client_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(client_.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    std::optional<net::Accepted> accepted =
        net::accept_one(listener);  // the listener still blocks: the client is there
    EXPECT_TRUE(accepted);
    watch_.reset(::dup(accepted->socket.get()));
    handler_ = std::thread([socket = std::move(accepted->socket), peer = accepted->peer, server, throttled]() mutable {
      nearby_connection(std::move(socket), peer, server, throttled);
    });
  }
  ~RawConnection() {
    client_.reset();
    if (handler_.joinable()) handler_.join();
  }

  // send: writes `bytes` (a server that already closed may refuse them: that is not a fault here).
  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(client_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
  }
  // end_writing: the client's end of stream.
  void end_writing() { ::shutdown(client_.get(), SHUT_WR); }

  // taken: the handler has read every byte sent so far (it is then inside its next receive).
  bool taken() {
    return base::testing::eventually([&] {
      int waiting = 0;
      return ::ioctl(watch_.get(), FIONREAD, &waiting) == 0 && waiting == 0;
    });
  }

  // receive: everything until the server closes, or 20 s of real time.
  RawExchange receive() {
    watch_.reset();  // the server's socket closes only when no descriptor of it is left
    const timeval patience{.tv_sec = 20, .tv_usec = 0};
    ::setsockopt(client_.get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    RawExchange got;
    char buffer[4096];
    while (true) {
      const ssize_t n = ::recv(client_.get(), buffer, sizeof buffer, 0);
      if (n > 0) {
        got.bytes.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      got.closed = n == 0 || errno == ECONNRESET;
      break;
    }
    if (handler_.joinable()) handler_.join();
    return got;
  }

  RawExchange exchange(std::string_view bytes) {
    send(bytes);
    return receive();
  }

 private:
  base::UniqueFd client_;
  base::UniqueFd watch_;
  std::thread handler_;
};

// ShareReply: a reply's status after "HTTP/1.1 ", its body as sent and as JSON (null when it is none).
struct ShareReply {
  std::string status;
  std::string body;
  nlohmann::json json;
};

// http_exchange: one request over a RawConnection to `server`'s connection handler, with the share's Host
// header (and, for a POST, its Origin and `body` as JSON); `header` lines are added as given.
inline ShareReply http_exchange(const std::shared_ptr<NearbyServer>& server, const std::string& method,
                                const std::string& route, const std::string& header = "",
                                const std::string& body = "") {
  std::string bytes = method + " /" + server->token + "/" + route + " HTTP/1.1\r\nHost: " + server->host + "\r\n";
  if (method == "POST") {
    bytes += "Origin: http://" + server->host +
             "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  }
  bytes += header;
  bytes += "\r\n" + body;
  RawConnection connection(server, false);
  const std::string got = connection.exchange(bytes).bytes;
  const std::size_t head_end = got.find("\r\n\r\n");
  if (head_end == std::string::npos) return {};
  ShareReply answer{got.substr(9, got.find("\r\n") - 9), got.substr(head_end + 4), nullptr};
  answer.json = nlohmann::json::parse(answer.body, nullptr, false);
  return answer;
}

}  // namespace tavro::app::sharing::testing
