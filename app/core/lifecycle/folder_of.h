// folder_of: the folder a file lives in, for the run records the set-up hook keeps beside the settings.
//
//   folder_of("/home/me/.config/tavro/config.json", fallback);   // "/home/me/.config/tavro"
//   folder_of("config.json", fallback);                          // "."
//   folder_of(std::nullopt, fallback);                           // fallback
//
// Pure; any thread.
#pragma once

#include <filesystem>
#include <optional>

namespace tavro::app::core {

// folder_of: with no path, `fallback`; with a path, its parent folder, or "." when it has none (a bare file
// name).
std::filesystem::path folder_of(const std::optional<std::filesystem::path>& path, std::filesystem::path fallback);

}  // namespace tavro::app::core
