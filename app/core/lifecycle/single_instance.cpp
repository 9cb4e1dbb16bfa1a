#include "core/lifecycle/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/child.h"

namespace tavro::app::core {

InstancePaths instance_paths(const base::UserFolders& folders) {
  const auto folder = base::program_folders(folders).runtime;
  return {folder, folder / "instance.lock", folder / "instance.socket"};
}

bool single_instance_wanted(const base::EnvLookup& env, bool preview) {
  return !env("TAVRO_CONFIG").has_value() && !preview;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool InstanceLock::try_take(const std::filesystem::path& path) {
  if (fd_ >= 0) return true;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

std::string hand_over_message(std::uint64_t count) { return std::to_string(std::min(count, kMaxHandOverCount)) + "\n"; }

std::optional<std::uint64_t> read_hand_over(std::string_view bytes) {
  if (bytes.size() < 2 || bytes.size() > kMaxHandOverBytes || bytes.back() != '\n') return std::nullopt;
  std::uint64_t count = 0;
  for (const char c : bytes.substr(0, bytes.size() - 1)) {
    if (c < '0' || c > '9') return std::nullopt;
    count = count * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return count;
}

Result<void> hand_over(const std::filesystem::path& socket, std::uint64_t count, std::chrono::milliseconds wait,
                       base::Clock& clock) {
  const auto refused = [] { return fail(ErrorKind::Unavailable, "the running instance did not answer"); };
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socket.string();
  if (path.size() >= sizeof(address.sun_path)) return refused();
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  const auto deadline = clock.now() + wait;
  for (;;) {
    base::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return refused();
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
      const std::string message = hand_over_message(count);
      std::size_t sent = 0;
      while (sent < message.size()) {
        const ssize_t n = ::send(fd.get(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return refused();
        sent += static_cast<std::size_t>(n);
      }
      return {};
    }
    // The first instance may hold the lock and not listen yet: ask again for a while.
    if (clock.now() >= deadline) return refused();
    clock.sleep_for(std::chrono::milliseconds(50));
  }
}

bool peer_is_same_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof(peer)) return false;
  return peer.uid == ::geteuid();
}

}  // namespace tavro::app::core
