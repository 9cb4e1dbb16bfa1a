/*
 * Checks nuance_scan with the idiom lists of real packs: spelling of the hit, word boundaries,
 * apostrophes and list order.
 */
#include "translate/checks/nuance.h"

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

TEST(NuanceScan, FindsTheFirstIdiomAsTheLineWroteIt) {
  const LanguagePack pack = *pack_by_code("en-ko");
  const std::optional<NuanceHit> hit = nuance_scan(pack.idiom_remarks, "Let's Circle Back on this.");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->phrase, "Circle Back");
  EXPECT_EQ(hit->remark, "‘나중에 다시 다루자’는 뜻이에요. 지금은 결론을 내지 않겠다는 의미일 때가 많아요.");
  // The phrase occurs here, but the "w" after it is a letter; in the next line the "e" before it
  // is.
  EXPECT_FALSE(nuance_scan(pack.idiom_remarks, "We circle backwards."));
  EXPECT_FALSE(nuance_scan(pack.idiom_remarks, "Let's recircle back."));
  EXPECT_FALSE(nuance_scan(pack_by_code("ko-en")->idiom_remarks, "Let's circle back."));
}

TEST(NuanceScan, CurlyApostrophesAreStraightened) {
  const LanguagePack pack = *pack_by_code("en-ko");
  // The line has U+2019 while the expected phrase has "'", and the comma after "idea" serves as a
  // boundary.
  const std::optional<NuanceHit> hit = nuance_scan(pack.idiom_remarks, "That’s an interesting idea, Minsu.");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->phrase, "That's an interesting idea");
}

TEST(NuanceScan, TheEarlierEntryWins) {
  const LanguagePack pack = *pack_by_code("en-ko");
  const std::optional<NuanceHit> circle = nuance_scan(pack.idiom_remarks, "Let's circle back on this going forward.");
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->phrase, "circle back");
}

}  // namespace
}  // namespace tavro::translate
