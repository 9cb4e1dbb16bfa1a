// The application context: what the program declares about itself, built once at start on a thread with an
// 8 MiB stack (the page host's generated parts are large): its identifier, the window table and the embedded
// page assets.
//
//   auto context = app_context_build(window_table(), assets);   // on the context thread
//   if (!context) { log_line("tavro", "building the application context failed: ..."); exit 101; }
#pragma once

#include <span>
#include <string>

#include "base/error.h"
#include "core/window_decl.h"
#include "ui/assets/asset_lookup.h"

namespace tavro::app {

// The application's identifier: the name of its folders.
inline constexpr std::string_view kAppIdentifier = "tavro";

struct AppContext {
  std::string identifier{kAppIdentifier};
  std::span<const WindowDecl> window_table;
  AssetLookup assets;
};

// app_context_build: the context over `table` and `assets`. Fails with Internal "the window table is not
// valid" when a label is empty or repeated, or a window has no size.
[[nodiscard]] Result<AppContext> app_context_build(std::span<const WindowDecl> table, AssetLookup assets);

}  // namespace tavro::app
