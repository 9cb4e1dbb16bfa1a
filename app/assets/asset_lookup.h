// AssetLookup: the embedded page assets by path ("i18n/index.json", "shared/browser-menu.js"), as the page
// host serves them: the asset's bytes, decompressed, or nullopt when the path is not among them. Plain C++;
// tests give a small map. Any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::app::assets {

using AssetLookup = std::function<std::optional<std::string>(std::string_view path)>;

}  // namespace tavro::app::assets
