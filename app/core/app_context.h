// The application context: the read-only record the program starts from, fixed when the program is built and
// built once at start on a thread with an 8 MiB stack. Nothing in it changes while the program runs; every
// thread and window reads it without locks.
//
// It holds the product's identity (name, version, identifier, package), the window table, the embedded page
// assets with the hashes of their scripts, the one content security policy of every page (the policy a page
// carries is page_policy over those hashes), the capability of the pages ("core/records/capability.h") and the
// settings of the update service, which this build leaves unset: the update host and its signing key are the maker's.
//
//   auto context = app_context_build(window_table(), tavro::embedded::web_assets());   // on the context thread
//   if (!context) { log_line("tavro", "building the application context failed: ..."); exit 101; }
//   context->page_policy;   // "default-src 'self'; ... script-src 'self' 'sha256-...'"
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "assets/asset_lookup.h"
#include "assets/asset_map.h"
#include "assets/page_policy.h"
#include "assets/window_decl.h"
#include "base/error.h"
#include "base/files.h"
#include "core/product.h"
#include "core/records/capability.h"
#include "core/semantic_version.h"
#include "core/update_build.h"

namespace tavro::app::core {

struct AppContext {
  std::string name{kProductName};
  SemanticVersion version;
  std::string identifier{kAppIdentifier};
  std::string package_name{kPackageName};
  std::string package_description{kPackageDescription};
  std::span<const assets::WindowDecl> window_table;
  assets::AssetMap asset_map;  // the embedded page assets, compressed
  assets::AssetLookup assets;  // the same, decompressed by path ("i18n/en.json")
  std::string content_security_policy{assets::kContentSecurityPolicy};  // the one policy, before the hashes
  std::string page_policy;  // the policy every page carries, with the script hashes
  PageCapability capability;
  UpdateSettings updates;
};

// app_context_build: the context over `table` and `assets`, with the version `version_text` and the build's
// update settings. Fails with Internal
// "the window table is not valid" when a label is empty or repeated, or a window has no size, and with
// InvalidInput "the version is not a semantic version" for a bad version.
[[nodiscard]] Result<AppContext> app_context_build(std::span<const assets::WindowDecl> table,
                                                   const assets::AssetMap& assets,
                                                   std::string_view version_text = kVersionText);

}  // namespace tavro::app::core
