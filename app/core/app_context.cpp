#include "core/app_context.h"

#include <set>

// TAVRO_UPDATE_HOST and TAVRO_UPDATE_PUBLIC_KEY: the maker's update host and key, defined for this file by
// app/core/CMakeLists.txt (both empty unless the maker sets them: no updates).

namespace tavro::app::core {

Result<AppContext> app_context_build(std::span<const assets::WindowDecl> table, const assets::AssetMap& assets,
                                     std::string_view version_text) {
  std::set<std::string_view> labels;
  for (const auto& decl : table) {
    if (decl.label.empty() || !labels.insert(decl.label).second || decl.size.width == 0 || decl.size.height == 0) {
      return fail(ErrorKind::Internal, "the window table is not valid");
    }
  }
  AppContext context;
  context.version = TAVRO_TRY(semantic_version_parse(version_text));
  context.window_table = table;
  context.asset_map = assets;
  context.assets = assets::asset_map_lookup(context.asset_map);
  context.page_policy = assets::page_policy(assets.script_hashes);
  context.updates = update_settings_of(TAVRO_UPDATE_HOST, TAVRO_UPDATE_PUBLIC_KEY);
  return context;
}

}  // namespace tavro::app::core
