// AssetMap: the embedded page assets, made at build time from a folder of pages (cmake/TavroAssets.cmake).
//
// Each entry is one file, keyed by its path from the folder's root with a leading "/" ("/index.html",
// "/shared/bridge.js"), and stored as one brotli stream in the map's blob. The entries are sorted by path, so a
// lookup is a binary search. Beside them the map lists the SHA-256 hash of every script, in the form the page
// policy takes ("'sha256-...'"). Everything a map points at is static and read-only; any thread may read it.
//
//   #include "embedded/web_assets.h"
//   const AssetMap& map = tavro::embedded::web_assets();
//   std::optional<std::string> page = asset_bytes(map, "/settings.html");   // decompressed, a fresh copy
//   AssetLookup lookup = asset_map_lookup(map);                            // for the core: "i18n/en.json"
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "assets/asset_lookup.h"
#include "base/error.h"

namespace tavro::app::assets {

// AssetEntry: one file of the map: its key, where its stream lies in the blob and its decompressed size.
struct AssetEntry {
  std::string_view path;  // "/shared/bridge.js"
  std::uint64_t offset = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t size = 0;
};

struct AssetMap {
  std::span<const AssetEntry> entries;              // sorted by path, no path twice
  std::span<const std::uint8_t> blob;               // the streams, back to back
  std::span<const std::string_view> script_hashes;  // one per ".js" entry, in the entries' order
};

// asset_find: the entry whose path equals `path` ("/index.html"), or nullptr.
const AssetEntry* asset_find(const AssetMap& map, std::string_view path);

// asset_decode: the decompressed bytes of `entry`. Fails with Internal "the embedded asset is damaged" when its
// stream does not decode to exactly its size (a fault of the build, never of the request).
[[nodiscard]] Result<std::string> asset_decode(const AssetMap& map, const AssetEntry& entry);

// asset_bytes: the decompressed bytes of the entry at `path`, or nullopt when there is none or it is damaged.
std::optional<std::string> asset_bytes(const AssetMap& map, std::string_view path);

// asset_map_lookup: the core's view of the map: paths without the leading "/" ("i18n/en.json"; one given with it
// is found too). It keeps a copy of `map`, whose data must outlive it (a generated map's is static).
AssetLookup asset_map_lookup(AssetMap map);

}  // namespace tavro::app::assets
