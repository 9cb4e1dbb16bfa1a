#include "os/records_folder.h"

#include <optional>
#include <string>

namespace tavro::app::os {

std::filesystem::path records_folder(const base::EnvLookup& env, const base::UserFolders& folders) {
  if (const std::optional<std::string> named = env("TAVRO_CONFIG"); named && !named->empty()) {
    const std::filesystem::path folder = std::filesystem::path(*named).parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
  }
  return base::program_folders(folders).data;
}

}  // namespace tavro::app::os
