// A browser's side of the sign-in's loopback callback, for the tests: a plain TCP connection to 127.0.0.1 at a
// port, bytes written exactly as given, and the answer read back until the program closes the connection
// (bounded by 20 s of real time: this waits for another thread, never for a timer rule).
//
//   LoopbackClient browser(port_of_address(pending.address));
//   browser.send("GET /callback?code=" + code + " HTTP/1.1\r\n\r\n");
//   ... let the wait run ...
//   EXPECT_TRUE(browser.answer().starts_with("HTTP/1.1 200 OK\r\n"));
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/child.h"

namespace tavro::account::testing {

// query_value: the value of `name` in the query of `address` ("...?a=1&b=2"), none when absent.
inline std::optional<std::string> query_value(std::string_view address, std::string_view name) {
  const std::size_t query = address.find('?');
  if (query == std::string_view::npos) return std::nullopt;
  std::string_view rest = address.substr(query + 1);
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view part = rest.substr(0, amp);
    if (part.starts_with(name) && part.size() > name.size() && part[name.size()] == '=') {
      return std::string(part.substr(name.size() + 1));
    }
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

class LoopbackClient {
 public:
  explicit LoopbackClient(std::uint16_t port) : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(socket_.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    const timeval patience{.tv_sec = 20, .tv_usec = 0};
    (void)::setsockopt(socket_.get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  }

  // connected: the port took the connection (false once the listener is closed).
  bool connected() const { return connected_; }

  // send: writes `bytes` (a program that closed already may refuse them: that is not a fault here).
  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
  }

  // finished: the program has closed its side (without waiting).
  bool finished() const {
    pollfd one{.fd = socket_.get(), .events = POLLIN | POLLRDHUP, .revents = 0};
    if (::poll(&one, 1, 0) <= 0) return false;
    char byte = 0;
    return ::recv(socket_.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0 || (one.revents & (POLLRDHUP | POLLHUP)) != 0;
  }

  // answer: everything the program sent until it closed ("" for a close without an answer).
  std::string answer() {
    std::string got;
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::recv(socket_.get(), chunk, sizeof chunk, 0);
      if (n <= 0) return got;
      got.append(chunk, static_cast<std::size_t>(n));
    }
  }

 private:
  base::UniqueFd socket_;
  bool connected_ = false;
};

}  // namespace tavro::account::testing
