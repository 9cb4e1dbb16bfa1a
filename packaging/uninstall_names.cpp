// tavro_uninstall_names: prints, one per line, the names inside a models folder of the user's own that
// "--uninstall-delete" removes (core/lifecycle/uninstall.h), relative to that folder; with --settings-limit, the
// largest settings file the program reads. The package's purge step follows both, since the program is gone by the
// time it runs.
#include <cstdio>
#include <string_view>

#include "core/lifecycle/uninstall.h"
#include "settings/file.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--settings-limit") {
    std::printf("%zu\n", tavro::app::settings::kMaxSettingsFileBytes);
    return 0;
  }
  const std::filesystem::path folder = "/";
  const tavro::app::core::UninstallSet set{.folders = {}, .models_folder = folder};
  for (const auto& path : tavro::app::core::uninstall_paths(set, tavro::app::core::uninstall_catalogue())) {
    const std::string name = path.lexically_relative(folder).string();
    // The purge step reads the names one a line from a quoted here-document.
    if (name.find('\n') != std::string::npos || name == "NAMES") return 1;
    std::printf("%s\n", name.c_str());
  }
  return 0;
}
