#include "context/glossary/glossary_folder.h"

#include "base/files.h"
#include "core/app.h"
#include "settings/file.h"

namespace tavro::app::context {

std::optional<std::filesystem::path> glossary_folder(const core::App& app) {
  const base::UserFolders program = base::program_folders(app.folders());
  if (auto named = settings::config_path_override(app.env(), program.config)) {
    std::filesystem::path base = named->parent_path();
    if (base.empty()) base = ".";
    return base / "glossaries";
  }
  if (app.folders().data.empty()) return std::nullopt;
  return program.data / "glossaries";
}

}  // namespace tavro::app::context
