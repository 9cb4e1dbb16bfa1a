// For tests of a full or read-only disk: a tmpfs of a given size over a folder, seen only by the thread that
// made it (its own mount namespace), so the rest of the test program and the machine see the folder unchanged.
// Needs root; the reason it could not be made is the test's reason to skip.
//
//   const auto skipped = on_private_tmpfs(folder / "small", 64 * 1024, [&] { result = write_the_file(); });
//   if (skipped) GTEST_SKIP() << *skipped;
#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace tavro::base::testing {

// enter_private_tmpfs: gives the calling thread a mount namespace of its own in which `mount_point` (an
// existing folder) is a tmpfs of `bytes`, read-only when asked. The reason when that cannot be done (not root,
// no mount namespaces here).
inline std::optional<std::string> enter_private_tmpfs(const std::filesystem::path& mount_point, std::size_t bytes,
                                                      bool read_only = false) {
  const auto reason = [](const char* what) { return std::string(what) + ": " + std::strerror(errno); };
  if (::unshare(CLONE_NEWNS) != 0) return reason("no private mount namespace (needs root)");
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return reason("mounts cannot be made private");
  const std::string size = "size=" + std::to_string(bytes);
  if (::mount("tavro-test", mount_point.c_str(), "tmpfs", 0, size.c_str()) != 0) return reason("no tmpfs");
  if (read_only && ::mount("tavro-test", mount_point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, size.c_str()) != 0) {
    return reason("the tmpfs cannot be made read-only");
  }
  return std::nullopt;
}

// on_private_tmpfs: runs `body` on a thread of its own with a tmpfs of `bytes` over `mount_point`
// (enter_private_tmpfs); the reason, and `body` not run, when no such mount can be made.
inline std::optional<std::string> on_private_tmpfs(const std::filesystem::path& mount_point, std::size_t bytes,
                                                   const std::function<void()>& body) {
  std::optional<std::string> skipped;
  std::thread runner([&] {
    skipped = enter_private_tmpfs(mount_point, bytes);
    if (!skipped) body();
  });
  runner.join();
  return skipped;
}

}  // namespace tavro::base::testing
