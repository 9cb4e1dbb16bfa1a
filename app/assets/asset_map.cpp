/*
 * Finds an asset by binary search, checks that its stream lies within the blob and decompresses it
 * anew on each call. A damaged asset gives an error from asset_decode, but looks like a missing
 * one through asset_bytes and the lookup.
 */
#include "assets/asset_map.h"

#include <algorithm>

#include "assets/brotli_decode.h"

namespace tavro::app::assets {

const AssetEntry* asset_find(const AssetMap& map, std::string_view path) {
  const auto found = std::lower_bound(map.entries.begin(), map.entries.end(), path,
                                      [](const AssetEntry& entry, std::string_view key) { return entry.path < key; });
  if (found == map.entries.end() || found->path != path) return nullptr;
  return &*found;
}

Result<std::string> asset_decode(const AssetMap& map, const AssetEntry& entry) {
  // Subtracts instead of adding, as a sum could wrap: offset 2^64 - 2 plus size 4 gives 2 and
  // would pass. The first comparison keeps the subtraction from going below zero.
  if (entry.offset > map.blob.size() || entry.compressed_size > map.blob.size() - entry.offset) {
    return fail(ErrorKind::Internal, "the embedded asset is damaged");
  }
  return brotli_decode(map.blob.subspan(entry.offset, entry.compressed_size), entry.size);
}

std::optional<std::string> asset_bytes(const AssetMap& map, std::string_view path) {
  const AssetEntry* entry = asset_find(map, path);
  if (entry == nullptr) return std::nullopt;
  auto bytes = asset_decode(map, *entry);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

AssetLookup asset_map_lookup(AssetMap map) {
  return [map](std::string_view path) -> std::optional<std::string> {
    if (path.starts_with('/')) return asset_bytes(map, path);
    std::string key;
    key.reserve(path.size() + 1);
    key.push_back('/');
    key.append(path);
    return asset_bytes(map, key);
  };
}

}  // namespace tavro::app::assets
