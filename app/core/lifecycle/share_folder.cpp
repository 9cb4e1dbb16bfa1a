#include "core/lifecycle/share_folder.h"

#include "core/lifecycle/remove_tree.h"

namespace tavro::app::core {

std::filesystem::path share_folder(const base::UserFolders& folders) {
  return base::program_folders(folders).runtime / "tavro-share";
}

void share_folder_delete(const base::UserFolders& folders) { remove_path_no_follow(share_folder(folders)); }

}  // namespace tavro::app::core
