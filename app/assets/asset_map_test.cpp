/*
 * Compares the map built from a small test folder with the files it was made from, then tries
 * damaged copies of one entry, and ends with the program's own map. A key doubles as the file's
 * path below kTestdata, so the folder itself supplies the expected bytes and hashes. Pages differ
 * from their files, because the build inserts the policy; the test makes the same insertion before
 * it compares them.
 */
#include "assets/asset_map.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "assets/brotli_decode.h"
#include "assets/pack/asset_pack.h"
#include "assets/page_policy.h"
#include "base/files.h"
#include "embedded/asset_test_map.h"
#include "embedded/web_assets.h"
#include "test_paths.h"

namespace tavro::app::assets {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::filesystem::path kTestdata = TAVRO_ASSET_TESTDATA;

// Drops the leading "/", since joining an absolute path would discard kTestdata. An unreadable
// file gives a text that matches no asset, so the test fails with a plain mismatch.
std::string file_bytes(const std::string& key) {
  return base::read_file(kTestdata / key.substr(1), 1 << 20).value_or("<unreadable>");
}

std::vector<std::string> keys_of(const AssetMap& map) {
  std::vector<std::string> keys;
  for (const auto& entry : map.entries) keys.emplace_back(entry.path);
  return keys;
}

TEST(AssetMap, HoldsEveryAssetOfItsFolderSortedAndNothingElse) {
  const AssetMap& map = embedded::asset_test_map();
  // Node's package file, tests, their support folders and hidden files are not assets.
  EXPECT_THAT(keys_of(map), ElementsAre("/fonts/OFL.txt", "/fonts/tiny.woff2", "/i18n/en.json", "/index.html",
                                        "/pages/index/app.js", "/settings.html", "/shared/kit.css", "/shared/kit.js"));
}

TEST(AssetMap, EveryAssetDecompressesToItsFileAndPagesCarryThePolicy) {
  const AssetMap& map = embedded::asset_test_map();
  // The policy is made from the hashes of the map's scripts, so a changed script also changes the
  // expected bytes of each page.
  const std::string policy = page_policy(map.script_hashes);
  for (const auto& entry : map.entries) {
    const std::string key(entry.path);
    auto bytes = asset_bytes(map, key);
    ASSERT_TRUE(bytes) << key;
    if (!key.ends_with(".html")) {
      EXPECT_EQ(*bytes, file_bytes(key)) << key;
      continue;
    }
    auto expected = policy_meta_insert(file_bytes(key), policy);
    ASSERT_TRUE(expected);
    EXPECT_EQ(*bytes, *expected) << key;
    EXPECT_THAT(*bytes, HasSubstr("<meta http-equiv=\"Content-Security-Policy\" content=\"" + policy + "\">"));
  }
  // Compressed, and a fresh copy each time.
  const AssetEntry* page = asset_find(map, "/index.html");
  ASSERT_NE(page, nullptr);
  EXPECT_LT(page->compressed_size, page->size);
  EXPECT_EQ(asset_bytes(map, "/index.html"), asset_bytes(map, "/index.html"));
}

TEST(AssetMap, ListsTheHashOfEveryScriptInKeyOrder) {
  const AssetMap& map = embedded::asset_test_map();
  // The hashes are taken over the scripts' plain bytes, not their compressed streams, and
  // "/pages/..." sorts before "/shared/...".
  EXPECT_THAT(map.script_hashes,
              ElementsAre(script_hash(file_bytes("/pages/index/app.js")), script_hash(file_bytes("/shared/kit.js"))));
  for (const auto hash : map.script_hashes) EXPECT_THAT(std::string(hash), StartsWith("'sha256-"));
}

TEST(AssetMap, LookupsTakePathsWithOrWithoutTheLeadingSlash) {
  const AssetMap& map = embedded::asset_test_map();
  const AssetLookup lookup = asset_map_lookup(map);
  EXPECT_EQ(lookup("i18n/en.json"), file_bytes("/i18n/en.json"));
  EXPECT_EQ(lookup("/i18n/en.json"), file_bytes("/i18n/en.json"));
  EXPECT_EQ(lookup("i18n/ko.json"), std::nullopt);
  // The lookup turns "" into "/", which is no entry's key.
  EXPECT_EQ(lookup(""), std::nullopt);
  EXPECT_EQ(asset_find(map, "i18n/en.json"), nullptr);  // the map's keys have the slash
  // The binary search stops at "/shared/kit.css", the first key not below "/shared"; the equality
  // check after it is what refuses a mere prefix.
  EXPECT_EQ(asset_find(map, "/shared"), nullptr);
}

TEST(AssetMap, ADamagedEntryIsAnErrorNeverBytes) {
  const AssetMap& good = embedded::asset_test_map();
  const AssetEntry& first = good.entries.front();
  struct Case {
    std::string what;
    AssetEntry entry;
  };
  // The first three cases lie within the blob and fail in the decoder, which must produce exactly
  // the stated size. The last two fail the bounds check: an offset equal to the blob's size leaves
  // 0 bytes for a stream of 4, and the huge offset is refused before any arithmetic on it.
  const std::vector<Case> cases = {
      {"a size too large", {first.path, first.offset, first.compressed_size, first.size + 1}},
      {"a size too small", {first.path, first.offset, first.compressed_size, first.size - 1}},
      {"a cut stream", {first.path, first.offset, first.compressed_size - 1, first.size}},
      {"past the blob", {first.path, good.blob.size(), 4, first.size}},
      {"an offset that overflows", {first.path, ~0ull - 1, 4, first.size}},
  };
  for (const auto& c : cases) {
    // A named array, because the map holds just a span over it and the entries must outlive both
    // calls below.
    const std::array<AssetEntry, 1> entries = {c.entry};
    const AssetMap damaged{entries, good.blob, {}};
    auto decoded = asset_decode(damaged, entries[0]);
    ASSERT_FALSE(decoded) << c.what;
    EXPECT_EQ(decoded.error(), (Error{ErrorKind::Internal, "the embedded asset is damaged"})) << c.what;
    EXPECT_EQ(asset_bytes(damaged, first.path), std::nullopt) << c.what;
  }
  const std::array<std::uint8_t, 4> noise = {0xFF, 0x00, 0x12, 0x34};
  EXPECT_FALSE(brotli_decode(noise, 4));
}

TEST(WebAssets, TheProgramsMapHoldsThePageBridgeButNotQtsChannelScript) {
  const AssetMap& map = embedded::web_assets();
  EXPECT_NE(asset_find(map, "/shared/bridge.js"), nullptr);
  EXPECT_EQ(asset_find(map, "/shared/qwebchannel.js"), nullptr);  // served from Qt's resource
  EXPECT_EQ(asset_find(map, "/package.json"), nullptr);
  // asset_find relies on this order; in an unsorted map the binary search could miss entries that
  // are there.
  EXPECT_TRUE(std::is_sorted(map.entries.begin(), map.entries.end(),
                             [](const AssetEntry& a, const AssetEntry& b) { return a.path < b.path; }));
  const auto scripts = std::count_if(map.entries.begin(), map.entries.end(),
                                     [](const AssetEntry& e) { return e.path.ends_with(".js"); });
  // Compares the number of hashes with the number of scripts; a script without its hash would be
  // missing from the policy made of them.
  EXPECT_EQ(static_cast<std::size_t>(scripts), map.script_hashes.size());
  // Decompresses the whole map, so one damaged stream anywhere in the program's assets fails here
  // under its path.
  for (const auto& entry : map.entries) EXPECT_TRUE(asset_bytes(map, entry.path)) << entry.path;
}

}  // namespace
}  // namespace tavro::app::assets
