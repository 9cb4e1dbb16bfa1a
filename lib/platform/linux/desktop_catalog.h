// Application names and icons from the desktop's application entries (.desktop files) and the hicolor icon
// theme, laid out as freedesktop.org describes them. See "platform/app_catalog.h".
//
// An entry describes an executable when its Exec program (after an "env" prefix and its variables) or its
// TryExec names that file: by path (symbolic links resolved, bare names looked up on the program path), or
// failing any such entry, by file name. Entries of earlier data folders hide those of later ones with the
// same desktop file id; hidden entries and entries that are not applications are left out. The name is the
// entry's Name; the icon its Icon: a PNG file named by full path, else the theme's PNG of that name at
// 32, 48, 64, 24, 128, 96, 256, 22 or 16 pixels (the first found), else one in a pixmaps folder.
//
//   auto catalog = tavro::platform::desktop_catalog();                        // the user's XDG folders
//   auto test = tavro::platform::desktop_catalog({.data_dirs = {folder}, .program_dirs = {}});
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/app_catalog.h"

namespace tavro::platform {

struct DesktopCatalogOptions {
  // Where "applications", "icons" and "pixmaps" are looked for, most important first.
  std::vector<std::filesystem::path> data_dirs;
  // Where a bare program name of an Exec line is looked up.
  std::vector<std::filesystem::path> program_dirs;
};

// desktop_catalog_folders: the folders of this environment: $XDG_DATA_HOME (else ~/.local/share) followed by
// $XDG_DATA_DIRS (else /usr/local/share and /usr/share); the program folders of $PATH (else /usr/local/bin,
// /usr/bin and /bin).
DesktopCatalogOptions desktop_catalog_folders();

// desktop_catalog: a catalog of those folders. Never fails; folders that do not exist hold nothing.
std::unique_ptr<AppCatalog> desktop_catalog(DesktopCatalogOptions options = desktop_catalog_folders());

}  // namespace tavro::platform
