#include "assets/pack/asset_pack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "assets/brotli_decode.h"
#include "base/testing/temp_folder.h"

namespace tavro::app::assets {
namespace {

using ::testing::HasSubstr;

TEST(ScriptHash, IsTheBase64OfTheSha256InPolicyForm) {
  EXPECT_EQ(script_hash(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(script_hash("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
}

TEST(BrotliEncode, RoundTripsTextAndFonts) {
  const std::string text(10000, 'x');
  for (const bool font : {false, true}) {
    const std::string stream = brotli_encode(text, font);
    EXPECT_LT(stream.size(), text.size());
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size());
    EXPECT_EQ(brotli_decode(bytes, text.size()), text);
  }
}

TEST(AssetPack, WritesASortedTableAndThePolicyIntoPages) {
  base::testing::TempFolder folder{"tavro-pack"};
  folder.write("b.js", "let b = 1;\n");
  folder.write("a.html", "<html><head></head></html>");
  auto packed = asset_pack({{"/b.js", folder / "b.js"}, {"/a.html", folder / "a.html"}}, "some_assets");
  ASSERT_TRUE(packed) << packed.error().message;
  EXPECT_THAT(packed->source, HasSubstr("const tavro::app::assets::AssetMap& some_assets()"));
  const auto a = packed->source.find("{\"/a.html\", 0u, ");
  const auto b = packed->source.find("{\"/b.js\", ");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_THAT(packed->source, HasSubstr("\"" + script_hash("let b = 1;\n") + "\""));
  EXPECT_FALSE(packed->blob.empty());
}

TEST(AssetPack, RefusesWhatCannotBeServed) {
  base::testing::TempFolder folder{"tavro-pack"};
  folder.write("ok.js", "1");
  folder.write("headless.html", "<html><body></body></html>");
  struct Case {
    std::vector<PackInput> inputs;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{{"/a b.js", folder / "ok.js"}}, "the asset /a b.js has a name that cannot be served"},
      {{{"/a\".js", folder / "ok.js"}}, "the asset /a\".js has a name that cannot be served"},
      {{{"/x/../ok.js", folder / "ok.js"}}, "the asset /x/../ok.js has a name that cannot be served"},
      {{{"//ok.js", folder / "ok.js"}}, "the asset //ok.js has a name that cannot be served"},
      {{{"ok.js", folder / "ok.js"}}, "the asset ok.js has a name that cannot be served"},
      {{{"/ok.js", folder / "ok.js"}, {"/ok.js", folder / "ok.js"}}, "the asset /ok.js comes twice"},
      {{{"/ok.png", folder / "ok.js"}}, "the asset /ok.png has no content type"},
      {{{"/headless.html", folder / "headless.html"}},
       "the asset /headless.html cannot take the page policy: the page has no <head>"},
  };
  for (const auto& c : cases) {
    auto packed = asset_pack(c.inputs, "x");
    ASSERT_FALSE(packed) << c.error;
    EXPECT_EQ(packed.error().message, c.error);
  }
  auto missing = asset_pack({{"/gone.js", folder / "gone.js"}}, "x");
  ASSERT_FALSE(missing);
  EXPECT_THAT(missing.error().message, HasSubstr("the asset /gone.js cannot be read"));
}

}  // namespace
}  // namespace tavro::app::assets
