#include "platform/linux/test_sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavro::platform {

TestListener::TestListener(const std::string& address) {
  sockaddr_storage storage{};
  socklen_t size = 0;
  const bool v6 = address.find(':') != std::string::npos;
  if (v6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
    a->sin6_family = AF_INET6;
    if (::inet_pton(AF_INET6, address.c_str(), &a->sin6_addr) != 1) return;
    size = sizeof *a;
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&storage);
    a->sin_family = AF_INET;
    if (::inet_pton(AF_INET, address.c_str(), &a->sin_addr) != 1) return;
    size = sizeof *a;
  }
  fd_ = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  if (v6) {
    const int only = 1;  // "::" takes IPv6 alone, not the IPv4 range too
    ::setsockopt(fd_, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
  }
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&storage), size) != 0 || ::listen(fd_, 4) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&storage), &size) != 0) {
    return;
  }
  port_ = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                   : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
}

TestListener::~TestListener() { close(); }

bool TestListener::accept() {
  pollfd wait{.fd = fd_, .events = POLLIN, .revents = 0};
  if (::poll(&wait, 1, 10'000) != 1) return false;
  const int socket = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (socket < 0) return false;
  accepted_.push_back(socket);
  return true;
}

void TestListener::close() {
  for (int socket : accepted_) ::close(socket);
  accepted_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Result<base::Child> connect_from_child(const TestListener& listener, int depth) {
  const std::string hold = "exec 3<>/dev/tcp/127.0.0.1/" + std::to_string(listener.port()) + "; exec sleep 60";
  base::ChildOptions options;
  options.program = "bash";
  options.args = {"-c", depth == 1 ? hold : "bash -c '" + hold + "' & wait"};
  return base::start_child(options);
}

}  // namespace tavro::platform
