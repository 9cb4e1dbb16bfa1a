#include "core/app_context.h"

#include <set>

namespace tavro::app {

Result<AppContext> app_context_build(std::span<const WindowDecl> table, AssetLookup assets) {
  std::set<std::string_view> labels;
  for (const auto& decl : table) {
    if (decl.label.empty() || !labels.insert(decl.label).second || decl.size.width == 0 || decl.size.height == 0) {
      return fail(ErrorKind::Internal, "the window table is not valid");
    }
  }
  return AppContext{.window_table = table, .assets = std::move(assets)};
}

}  // namespace tavro::app
