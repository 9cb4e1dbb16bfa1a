// The other side's pack: the own pair when a check model can tell its language, another of the session's
// packs, a pack found in the catalogue, or none; and the warm-up share's hooks over it.
#include "engine/other_side/other_side_pack.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "engine/other_side/warm_check_hooks.h"
#include "engine/testing/speed_recognizer.h"

namespace tavro::engine {
namespace {

struct PackCase {
  std::string name;
  std::string other;
  std::string session;
  std::vector<std::string> further;
  bool turns = false;
  bool korean_in_catalogue = true;
  std::optional<std::string> pack;  // none: no pack
  bool own_pair = false;
  bool fallback = false;
};

class OtherSidePackCases : public ::testing::TestWithParam<PackCase> {};

TEST_P(OtherSidePackCases, FindsThePackTheCheckCanServe) {
  const PackCase& c = GetParam();
  std::vector<translate::LanguagePack> catalogue;
  for (const translate::LanguagePack& pack : translate::language_packs()) {
    if (c.korean_in_catalogue || pack.source != "ko") catalogue.push_back(pack);
  }
  const std::optional<OtherSidePack> found = find_other_side_pack(
      {.other = c.other, .session = c.session, .further = c.further, .turns = c.turns, .catalogue = catalogue});
  if (!c.pack) {
    EXPECT_FALSE(found) << found->pack.id;
    return;
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(found->pack.id, *c.pack);
  EXPECT_EQ(found->own_pair, c.own_pair);
  EXPECT_EQ(found->fallback, c.fallback);
}

INSTANTIATE_TEST_SUITE_P(
    Searches, OtherSidePackCases,
    ::testing::Values(
        PackCase{.name = "KoreanOtherSideOwnPair", .other = "ko", .session = "en", .pack = "ko-en", .own_pair = true},
        PackCase{
            .name = "RegionTagsByTheirBase", .other = "ko-KR", .session = "en-US", .pack = "ko-en", .own_pair = true},
        PackCase{.name = "KoreanOutsideThePairsFoundInTheCatalogue",
                 .other = "ko",
                 .session = "fr",
                 .pack = "ko-en",
                 .fallback = true},
        PackCase{.name = "KoreanWithNoPackAnywhere", .other = "ko", .session = "fr", .korean_in_catalogue = false},
        PackCase{.name = "SpanishOtherSideNothing", .other = "es", .session = "en"},
        PackCase{.name = "SpanishDecidedByTheTurns",
                 .other = "es",
                 .session = "en",
                 .turns = true,
                 .pack = "es-en",
                 .own_pair = true},
        PackCase{
            .name = "AFurtherLanguagesPack", .other = "es", .session = "en", .further = {"fr", "ja"}, .pack = "ja-en"},
        PackCase{.name = "CantoneseHasNoPack", .other = "yue", .session = "en"}),
    [](const auto& info) { return info.param.name; });

class OtherSideConfigTest : public ::testing::Test {
 protected:
  OtherSideConfigTest() {
    config.pack = {.source = "en", .target = "ko"};
    config.other_side = true;
    config.check_model_folder = "/m/whisper-check";
  }
  SessionConfig config;
};

TEST_F(OtherSideConfigTest, OnlyATranslatingSessionThatTakesTheOtherSideHasAPack) {
  const std::optional<CheckOption> option = check_option_of(config);
  const std::optional<OtherSidePack> pack = other_side_pack_of(config, option);
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->pack.id, "ko-en");
  EXPECT_TRUE(pack->own_pair);

  SessionConfig captions_only = session_config_clone(config);
  captions_only.translation_off = true;
  EXPECT_FALSE(other_side_pack_of(captions_only, option));
  SessionConfig no_other_side = session_config_clone(config);
  no_other_side.other_side = false;
  EXPECT_FALSE(other_side_pack_of(no_other_side, option));
}

TEST_F(OtherSideConfigTest, TheOptionIsTheCheckModelFolderOrNotInstalled) {
  const CheckOption whisper = check_option_of(config);
  const auto* chosen = std::get_if<CheckOption::Whisper>(&whisper.value);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->folder, "/m/whisper-check");
  config.check_model_folder.reset();
  EXPECT_TRUE(std::holds_alternative<CheckOption::NotInstalled>(check_option_of(config).value));
}

TEST_F(OtherSideConfigTest, TheWarmUpShareHooksPreloadTheModelIntoTheKeptSlot) {
  base::ManualClock clock;
  KeptSlot store{clock};
  int loads = 0;
  WarmShareOptions options;
  options.kept = &store;
  CheckPlaceEnv env;
  env.clock = &clock;
  env.free_memory = [](const runtime::Accelerator&) -> std::optional<std::uint64_t> { return std::nullopt; };
  env.load = [&](const CheckModelLoad&) -> asr::AsrResult<std::unique_ptr<asr::Recognizer>> {
    ++loads;
    return std::make_unique<testing::SpeedRecognizer>(asr::DeviceSpeed::RealTime);
  };
  other_side_warm_hooks(options, env);
  ASSERT_TRUE(options.other_side_pack);
  ASSERT_TRUE(options.check_model_preload);
  EXPECT_TRUE(options.other_side_pack(config));
  SessionConfig spanish = session_config_clone(config);
  spanish.pack = {.source = "en", .target = "es"};
  EXPECT_FALSE(options.other_side_pack(spanish));

  std::optional<ClaimGuard> claim = store.device_claim_try();
  ASSERT_TRUE(claim);
  options.check_model_preload(config, runtime::Cuda{.device = 0}, *claim);
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(store.kept_has_matching(
      placement_key({.folder = "/m/whisper-check", .language = "ko", .accelerator = runtime::Cuda{.device = 0}})));
}

}  // namespace
}  // namespace tavro::engine
