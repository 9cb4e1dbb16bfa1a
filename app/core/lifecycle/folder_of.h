// folder_of: the folder a file lives in, for the run records the set-up hook keeps beside the settings; the
// state folder that holds those records (the running marker, the crash files, "usage.json", the in-process
// marker).
//
//   const std::filesystem::path records = state_folder(app.env(), app.folders());   // ~/.local/share/tavro
//
//   folder_of("/home/me/.config/tavro/config.json", fallback);   // "/home/me/.config/tavro"
//   folder_of("config.json", fallback);                          // "."
//   folder_of(std::nullopt, fallback);                           // fallback
//
// Pure; any thread.
#pragma once

#include <filesystem>
#include <optional>

#include "base/files.h"

namespace tavro::app::core {

// folder_of: with no path, `fallback`; with a path, its parent folder, or "." when it has none (a bare file
// name).
std::filesystem::path folder_of(const std::optional<std::filesystem::path>& path, std::filesystem::path fallback);

// state_folder: the folder of the settings file TAVRO_CONFIG names (settings::config_path_override: a
// relative name lies in the configuration folder), else the program's data folder (<data>/tavro). Asked
// afresh at every call.
std::filesystem::path state_folder(const base::EnvLookup& env, const base::UserFolders& folders);

}  // namespace tavro::app::core
