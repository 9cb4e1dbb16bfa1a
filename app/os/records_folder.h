// The records folder: where the program keeps its own records about its runs (the usage record "usage.json").
//
//   const std::filesystem::path folder = records_folder(app.env(), app.folders());   // ~/.local/share/tavro
#pragma once

#include <filesystem>

#include "base/files.h"

namespace tavro::app::os {

// records_folder: the folder part of the path in TAVRO_CONFIG when that variable is set and not empty ("."
// when the path has none; a relative path stays relative), else the program's data folder (<data>/tavro).
std::filesystem::path records_folder(const base::EnvLookup& env, const base::UserFolders& folders);

}  // namespace tavro::app::os
