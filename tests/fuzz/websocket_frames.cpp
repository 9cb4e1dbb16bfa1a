// What a cloud service's websocket server sends the program's client (realtime recognition, the cloud voice):
// a server of this program's own on loopback answers the client's upgrade and then sends the input; with the
// input's first byte odd, the input is the answer to the upgrade itself. The client reads messages, of at most
// 64 KiB here, until the connection ends: masking, fragments, control frames and lengths past the bound are
// the library's to refuse, the message bound and the ends the client's.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include "cloud/cloud_url.h"
#include "cloud/websocket.h"
#include "fuzz_support.h"

using namespace tavro::cloud;

namespace {

constexpr std::size_t kMostMessage = 64 * 1024;

// The input for the next connection, handed to the server's thread.
std::mutex input_lock;
std::string input;
bool input_raw = false;

std::string accept_key(std::string_view key) {
  const std::string joined = std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
  unsigned char out[64];
  const int length = EVP_EncodeBlock(out, digest, SHA_DIGEST_LENGTH);
  return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(length));
}

void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// serve: one connection: the upgrade read, answered (or the input as its answer), the input, the end.
void serve(int fd) {
  std::string head;
  char c;
  while (head.size() < 8192 && !head.ends_with("\r\n\r\n") && ::recv(fd, &c, 1, 0) == 1) head += c;
  std::string bytes;
  bool raw;
  {
    std::lock_guard lock(input_lock);
    bytes = input;
    raw = input_raw;
  }
  if (!raw) {
    constexpr std::string_view kName = "Sec-WebSocket-Key: ";
    const std::size_t at = head.find(kName);
    const std::string key =
        at == std::string::npos ? "" : head.substr(at + kName.size(), head.find("\r\n", at) - at - kName.size());
    send_all(fd,
             "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
                 accept_key(key) + "\r\n\r\n");
  }
  send_all(fd, bytes);
  ::shutdown(fd, SHUT_WR);
  while (::recv(fd, &c, 1, 0) == 1) {
  }
  ::close(fd);
}

int listening_port() {
  static const int port = [] {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
    TAVRO_FUZZ_CHECK(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    TAVRO_FUZZ_CHECK(::listen(fd, 16) == 0);
    socklen_t size = sizeof address;
    TAVRO_FUZZ_CHECK(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0);
    std::thread([fd] {
      while (true) {
        const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) serve(client);
      }
    }).detach();
    return ntohs(address.sin_port);
  }();
  return port;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  {
    std::lock_guard lock(input_lock);
    input = std::string(tavro::fuzz::text_of(data + 1, size - 1));
    input_raw = (data[0] & 1) != 0;
  }
  static const CloudUrl url = *cloud_url_parse("ws://127.0.0.1:" + std::to_string(listening_port()) + "/stream");
  auto socket = websocket_open(url, {.timeout = std::chrono::seconds(2), .max_message = kMostMessage});
  if (!socket) return 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (int messages = 0; messages < 10000; ++messages) {
    const auto message = websocket_read(*socket, until);
    if (!message || !*message) break;
    TAVRO_FUZZ_CHECK((*message)->data.size() <= kMostMessage);
  }
  websocket_close(*socket, std::chrono::steady_clock::now() + std::chrono::milliseconds(200));
  return 0;
}
