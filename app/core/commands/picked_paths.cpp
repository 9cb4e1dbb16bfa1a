#include "core/commands/picked_paths.h"

#include <algorithm>

namespace tavro::app::core {

void PickedPaths::remember(std::string_view window, const std::filesystem::path& path) {
  if (path.empty() || !path.is_absolute()) return;
  const std::filesystem::path normal = path.lexically_normal();
  std::lock_guard lock(mutex_);
  auto& paths = picked_[std::string(window)];
  std::erase(paths, normal);
  paths.push_back(normal);
  while (paths.size() > kPerWindow) paths.pop_front();
}

bool PickedPaths::picked_path(std::string_view window, const std::filesystem::path& path) const {
  if (path.empty() || !path.is_absolute()) return false;
  const std::filesystem::path normal = path.lexically_normal();
  std::lock_guard lock(mutex_);
  const auto found = picked_.find(window);
  return found != picked_.end() && std::find(found->second.begin(), found->second.end(), normal) != found->second.end();
}

void PickedPaths::forget(std::string_view window) {
  std::lock_guard lock(mutex_);
  if (const auto found = picked_.find(window); found != picked_.end()) picked_.erase(found);
}

}  // namespace tavro::app::core
