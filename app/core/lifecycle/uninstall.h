// The uninstaller's data set: the folders and model files the program keeps for the user, which
// "--uninstall-delete" removes and "--uninstall-size" measures.
//
// The set is the program's configuration folder (<config>/tavro), its data folder (<data>/tavro) and, when
// config.json names a models folder of its own outside both, the catalogue's file and folder names inside that
// folder (never the folder itself, which may hold the user's other files). Links are removed or measured as
// links, never followed.
//
//   auto roots = uninstall_roots(env);                       // nullopt: no usable home, touch nothing
//   UninstallSet set = uninstall_targets(roots->config, roots->data);
//   std::string text = size_text(uninstall_size(set, uninstall_catalogue()));   // "12 MB"
//   uninstall_delete(set, uninstall_catalogue());
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/files.h"

namespace tavro::app::core {

// UninstallRoots: the user's XDG configuration and data roots (what the Windows build calls APPDATA and
// LOCALAPPDATA).
struct UninstallRoots {
  std::filesystem::path config;
  std::filesystem::path data;
};

// uninstall_roots: $XDG_CONFIG_HOME, else $HOME/.config; $XDG_DATA_HOME, else $HOME/.local/share. A variable
// that is unset, empty or relative counts as missing, and no other fallback is used (an uninstaller run
// without a home must not guess one). nullopt when either root is missing.
std::optional<UninstallRoots> uninstall_roots(const base::EnvLookup& env);

// CatalogueFiles: one component of the model catalogue as the uninstaller sees it: the folder it installs
// into inside the models folder (may be empty), its files' names and whether it unpacks an archive.
struct CatalogueFiles {
  std::string dir;
  std::vector<std::string> files;
  bool unpack = false;
};

// uninstall_catalogue: the components of the program's model catalogue ("models/manifest.h").
std::vector<CatalogueFiles> uninstall_catalogue();

// UninstallSet: the folders removed whole, and the models folder whose catalogue names are removed.
struct UninstallSet {
  std::vector<std::filesystem::path> folders;
  std::optional<std::filesystem::path> models_folder;
};

// uninstall_targets: folders <config>/tavro and <data>/tavro, each once (uninstall_folder_next,
// "core/rules/list_rules.h": the same roots give one folder); the models folder is models_dir_of of
// <config>/tavro/config.json, taken only when it is absolute and neither one of those folders nor inside one
// (compared component by component after normalising). Reads that one file; never fails.
UninstallSet uninstall_targets(const std::filesystem::path& config_root, const std::filesystem::path& data_root);

// uninstall_paths: the folders, and for each component under the models folder X: X/dir when dir is not
// empty; when dir is empty or the component unpacks, X/name and X/name.part for each file. Names that are
// empty, absolute or step out with ".." are skipped, so no path is X itself or outside it. Sorted, without
// duplicates.
std::vector<std::filesystem::path> uninstall_paths(const UninstallSet& set, std::span<const CatalogueFiles> catalogue);

// uninstall_delete: removes every path of uninstall_paths (remove_path_no_follow); missing paths are skipped
// and every failure is ignored.
void uninstall_delete(const UninstallSet& set, std::span<const CatalogueFiles> catalogue);

// uninstall_size: the sum of folder_size over uninstall_paths.
std::uint64_t uninstall_size(const UninstallSet& set, std::span<const CatalogueFiles> catalogue);

// size_text: "" for 0 bytes; below 1 GiB the size in MiB, a started MiB counting whole, as "{} MB" (1 byte
// gives "1 MB"); from 1 GiB on tenths of GiB rounded half up, as "{}.{} GB" (1,073,741,824 bytes give
// "1.0 GB").
std::string size_text(std::uint64_t bytes);

// folder_size: the bytes at `path` without following links: 0 when it does not exist; a file's length; a
// link's own length; a folder's entries summed recursively. Unreadable folders and entries count 0; the sum
// saturates instead of wrapping.
std::uint64_t folder_size(const std::filesystem::path& path);

// path_same: whether two paths name the same place once normalised and without a trailing separator. The
// comparison is exact: Linux file names are case-sensitive.
bool path_same(const std::filesystem::path& a, const std::filesystem::path& b);

// models_dir_of: the "models_dir" of the settings file at `settings_file`, trimmed, when the file reads as
// settings (the settings file reader's rules) and the value is not empty; nullopt otherwise.
std::optional<std::filesystem::path> models_dir_of(const std::filesystem::path& settings_file);

}  // namespace tavro::app::core
