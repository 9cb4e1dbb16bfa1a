// The other side's language and pack for a language that recognition heard.
#include "engine/other_side/heard_language.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/lines/line_output.h"

namespace tavro::engine {
namespace {

translate::LanguagePack heard_pack_of(const char* code) { return translate::pack_by_code(code).value(); }

TEST(HeardLanguageTest, TheOtherSidesLanguageOfAHeardLanguage) {
  base::ManualClock clock;
  ReverseCheck state = reverse_check_new(nullptr, heard_pack_of("ko-en"), runtime::Cuda{}, clock);
  state.extra_packs = {heard_pack_of("ja-en")};
  struct Case {
    const char* name;
    std::optional<std::string> heard;
    std::optional<std::string> want;
  };
  const std::vector<Case> cases = {
      {"nothing heard", std::nullopt, std::nullopt},
      {"the session's own language", "en-US", std::nullopt},
      {"the other side's", "ko-KR", "ko"},
      {"an extra pack's", "ja", "ja"},
      {"nobody's", "fr", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(other_side_language_of(state, c.heard, "en"), c.want) << c.name;
  state.pack_origin = PackOrigin::Found;
  EXPECT_EQ(other_side_language_of(state, "ko", "en"), std::nullopt);
  state.pack_origin = PackOrigin::OwnPair;
  state.turns = std::make_shared<Turns>();
  EXPECT_EQ(other_side_language_of(state, "ko", "en"), std::nullopt);
}

TEST(HeardLanguageTest, TheOtherSidesPackForAHeardLanguage) {
  const std::vector<translate::LanguagePack> session = {heard_pack_of("ko-en"), heard_pack_of("ja-en")};
  const OtherSidePack own{.pack = heard_pack_of("ko-en"), .own_pair = true, .fallback = false};
  const OtherSidePack further{.pack = heard_pack_of("ko-en"), .own_pair = false, .fallback = false};
  const OtherSidePack fallback{.pack = heard_pack_of("ko-en"), .own_pair = false, .fallback = true};

  auto pick = other_side_pack_for(own, session, "ko-KR", "en");
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->language, "ko");
  EXPECT_EQ(pick->pack.id, "ko-en");
  EXPECT_EQ(pick->kind, kPairMain);
  pick = other_side_pack_for(further, session, "ko", "en");
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->kind, kPairServed);
  pick = other_side_pack_for(own, session, "ja", "en");
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->language, "ja");
  EXPECT_EQ(pick->pack.id, "ja-en");
  EXPECT_EQ(pick->kind, kPairServed);
  EXPECT_FALSE(other_side_pack_for(fallback, session, "ko", "en"));
  EXPECT_FALSE(other_side_pack_for(own, session, std::nullopt, "en"));
  EXPECT_FALSE(other_side_pack_for(own, session, "en-GB", "en"));
  EXPECT_FALSE(other_side_pack_for(own, session, "fr", "en"));
}

}  // namespace
}  // namespace tavro::engine
