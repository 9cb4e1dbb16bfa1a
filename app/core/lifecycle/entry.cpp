#include "core/lifecycle/entry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/text.h"
#include "core/lifecycle/uninstall.h"

namespace tavro::app::core {
namespace {

// write_all_to: creates or truncates the file and writes `text`, with no line end. False on any failure.
bool write_all_to(const std::filesystem::path& file, std::string_view text) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0;
}

}  // namespace

base::EnvLookup process_env() {
  return [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

EntryChoice entry_choice(std::span<const std::string> args) {
  if (args.empty() || !base::is_valid_utf8(args.front())) return {};
  const std::string& first = args.front();
  const auto rest = args.subspan(1);
  if (first == kUninstallDelete && rest.empty()) return {.mode = EntryMode::UninstallDelete};
  if (first == kUninstallSize && rest.size() == 1) {
    return {.mode = EntryMode::UninstallSize, .size_file = std::filesystem::path(rest.front())};
  }
  return {};
}

int uninstall_run(const EntryChoice& choice, const base::EnvLookup& env) {
  const auto roots = uninstall_roots(env);
  if (!roots) return 1;
  const UninstallSet set = uninstall_targets(roots->config, roots->data);
  const auto catalogue = uninstall_catalogue();
  if (choice.mode == EntryMode::UninstallDelete) {
    uninstall_delete(set, catalogue);
    return 0;
  }
  return write_all_to(choice.size_file, size_text(uninstall_size(set, catalogue))) ? 0 : 1;
}

}  // namespace tavro::app::core
