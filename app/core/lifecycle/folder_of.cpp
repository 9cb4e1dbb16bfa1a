#include "core/lifecycle/folder_of.h"

#include "settings/file.h"

namespace tavro::app::core {

std::filesystem::path folder_of(const std::optional<std::filesystem::path>& path, std::filesystem::path fallback) {
  if (!path) return fallback;
  std::filesystem::path parent = path->parent_path();
  if (parent.empty()) return ".";
  return parent;
}

std::filesystem::path state_folder(const base::EnvLookup& env, const base::UserFolders& folders) {
  const base::UserFolders program = base::program_folders(folders);
  return folder_of(settings::config_path_override(env, program.config), program.data);
}

}  // namespace tavro::app::core
