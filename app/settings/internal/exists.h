// File-system tests for the paths the settings name: a path that cannot be tested counts as absent.
#pragma once

#include <filesystem>

namespace tavro::app::settings::internal {

// path_exists: whether some entry (file, folder, anything) is at `path`; false when the test fails.
bool path_exists(const std::filesystem::path& path);

// file_exists: whether a regular file is at `path` (symbolic links followed); false when the test fails.
bool file_exists(const std::filesystem::path& path);

}  // namespace tavro::app::settings::internal
