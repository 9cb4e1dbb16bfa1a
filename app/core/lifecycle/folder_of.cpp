#include "core/lifecycle/folder_of.h"

namespace tavro::app::core {

std::filesystem::path folder_of(const std::optional<std::filesystem::path>& path, std::filesystem::path fallback) {
  if (!path) return fallback;
  std::filesystem::path parent = path->parent_path();
  if (parent.empty()) return ".";
  return parent;
}

}  // namespace tavro::app::core
