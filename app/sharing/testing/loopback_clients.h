// Clients of the sharing servers' listeners in the tests: TCP connections to 127.0.0.1 from the loopback
// addresses 127.0.0.2 and up, so that one test can be many peers, the check that a server closed one without a
// byte (bounded by 20 s of real time), a reply's status line, and the check that nothing listens any more.
//
//   base::UniqueFd client = connect_from(7, port);   // from 127.0.0.7
//   EXPECT_TRUE(closed_unanswered(client));
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "base/child.h"

namespace tavro::app::sharing::testing {

// connect_from: a connection to 127.0.0.1:`port` from the loopback address 127.0.0.`last`.
inline base::UniqueFd connect_from(std::uint8_t last, std::uint16_t port) {
  base::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl((127u << 24) | last);
  EXPECT_EQ(::bind(fd.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local), 0) << std::strerror(errno);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(port);
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd.get(), reinterpret_cast<const sockaddr*>(&server), sizeof server), 0) << std::strerror(errno);
  return fd;
}

// closed_unanswered: the server closed the connection without sending a byte.
inline bool closed_unanswered(const base::UniqueFd& fd) {
  const timeval patience{.tv_sec = 20, .tv_usec = 0};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  char byte = 0;
  return ::recv(fd.get(), &byte, 1, 0) == 0;
}

// refused: nothing listens on 127.0.0.1:`port` any more.
inline bool refused(std::uint16_t port) {
  base::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(port);
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0 && errno == ECONNREFUSED;
}

// status_line: sends `request` over `fd` and reads the reply's first line ("HTTP/1.1 404 Not Found"), within 20 s
// of real time; "" when none came.
inline std::string status_line(const base::UniqueFd& fd, const std::string& request) {
  const timeval patience{.tv_sec = 20, .tv_usec = 0};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  if (::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return "";
  std::string got;
  char byte = 0;
  while (got.find("\r\n") == std::string::npos && ::recv(fd.get(), &byte, 1, 0) == 1) got.push_back(byte);
  return got.substr(0, got.find("\r\n"));
}

}  // namespace tavro::app::sharing::testing
