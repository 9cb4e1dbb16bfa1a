// The share folder: where saved meeting notes are written for sharing ("tavro-share.md"). It lives in the
// user's runtime folder, which only the user can enter (never in the temporary folder all users share), and is
// deleted at every start and exit without following any link inside it.
#pragma once

#include <filesystem>

#include "base/files.h"

namespace tavro::app::core {

// share_folder: <runtime>/tavro/tavro-share.
std::filesystem::path share_folder(const base::UserFolders& folders);

// share_folder_delete: removes the share folder with everything in it (remove_path_no_follow); failures are
// ignored.
void share_folder_delete(const base::UserFolders& folders);

}  // namespace tavro::app::core
