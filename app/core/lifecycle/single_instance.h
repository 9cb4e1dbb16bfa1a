// One instance per user: the plain parts of the guard (the lock, the hand-over message and its reading).
//
// The first instance holds an flock on <runtime>/tavro/instance.lock for the whole run and listens on the
// socket <runtime>/tavro/instance.socket (the shell's QLocalServer); the folder is the user's only (0700). A
// second start that finds the lock taken connects to the socket, sends only how many arguments it was given, as
// decimal digits and a line feed, and ends. The first instance accepts peers of the same user only and drops
// anything but such a count. With TAVRO_CONFIG in the environment (even empty) or in preview mode there is no
// guard: each instance has its own settings file.
//
//   if (single_instance_wanted(env)) {
//     InstanceLock lock;
//     if (!lock.try_take(paths.lock)) return hand_over(paths.socket, argc - 1) ? 0 : 1;
//     ... listen on paths.socket ...
//   }
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/error.h"
#include "base/files.h"

namespace tavro::app::core {

// The largest count a hand-over may carry, and the longest message (digits and the line feed).
inline constexpr std::uint64_t kMaxHandOverCount = 999'999'999;
inline constexpr std::size_t kMaxHandOverBytes = 10;

struct InstancePaths {
  std::filesystem::path folder;  // <runtime>/tavro
  std::filesystem::path lock;    // instance.lock in it
  std::filesystem::path socket;  // instance.socket in it
};

// instance_paths: the guard's paths for the user's folders.
InstancePaths instance_paths(const base::UserFolders& folders);

// single_instance_wanted: TAVRO_CONFIG is not in the environment (an empty value counts as set) and preview
// mode is off.
bool single_instance_wanted(const base::EnvLookup& env, bool preview);

// InstanceLock: the first instance's lock, held until it goes.
class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // try_take: takes the lock file at `path` (created 0600, never through a link) when no process holds it.
  // False when another instance holds it or the file cannot be opened.
  bool try_take(const std::filesystem::path& path);
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// hand_over_message: the bytes a second start sends: the count in decimal and "\n" (counts above
// kMaxHandOverCount are sent as kMaxHandOverCount).
std::string hand_over_message(std::uint64_t count);

// read_hand_over: the count of a received message: 1 to 9 digits followed by "\n" and nothing else; nullopt
// for anything else (no line feed yet, other bytes, too long).
std::optional<std::uint64_t> read_hand_over(std::string_view bytes);

// hand_over: connects to the first instance's socket (retrying until `wait` has passed while the first
// instance is still starting) and sends the message. Fails with Unavailable "the running instance did not
// answer".
[[nodiscard]] Result<void> hand_over(const std::filesystem::path& socket, std::uint64_t count,
                                     std::chrono::milliseconds wait = std::chrono::seconds(5),
                                     base::Clock& clock = base::system_clock());

// peer_is_same_user: whether the process at the other end of the connected local socket `fd` runs as this
// process's user.
bool peer_is_same_user(int fd);

}  // namespace tavro::app::core
