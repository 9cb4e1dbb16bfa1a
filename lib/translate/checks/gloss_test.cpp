#include "translate/checks/gloss.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

struct GlossCase {
  std::string source, translation;
  std::optional<std::string> expected;
};

TEST(Gloss, Groups) {
  const std::vector<GlossCase> cases = {
      {"We need to finalize the roadmap", "로드맵(roadmap)을 확정해야 합니다", "로드맵을 확정해야 합니다"},
      {"Let's meet at 3", "3시(오후)에 만나요", std::nullopt},
      {"Let's meet", "만나요", std::nullopt},
      {"Hi!!", "안녕 ( )", std::nullopt},
      {"Hi!!", "안녕 (!!)", std::nullopt},
      {"Item 3 is done", "3번 항목(3)이 끝났어요", std::nullopt},  // no letter: kept although 3 is stated
      {"the 3rd quarter", "3분기(3rd quarter)", "3분기"},
      {"the 3rd quarter", "분기(3rd quarter)", std::nullopt},                     // the 3 is stated nowhere else
      {"We need the roadmap", "로드맵이 필요해요 (road", "로드맵이 필요해요"},    // a cut-off last word
      {"We need the roadmap", "로드맵이 필요해요 (r", std::nullopt},              // one byte is not enough
      {"the budget (draft) is ready", "예산(draft)이 준비됐어요", std::nullopt},  // the source's own group
      {"the budget draft is ready", "예산 (draft) 준비", "예산 준비"},  // space before goes, space after stays
      {"We ship the roadmap and the budget", "로드맵(roadmap)과 예산（budget）을 보내요", "로드맵과 예산을 보내요"},
      {"We ship the roadmap", "로드맵(roadmap)과 예산(budget)", "로드맵과 예산(budget)"},
      {"the roadmap", "(roadmap)", std::nullopt},     // nothing left
      {"the roadmap", "로드맵（roadmap)", "로드맵"},  // full-width opening, ASCII closing
      {"a b c", "x (a (b) c)", "x c)"},               // no nesting: the group ends at the first closing parenthesis
      {"Let's talk about the new hire and", "신입 사원 얘기를 (the new hire and", "신입 사원 얘기를"},  // an echo
      {"서울에 가요", "Going to Seoul (서울)", "Going to Seoul"},  // non-ASCII words by substring
  };
  for (const GlossCase& c : cases) EXPECT_EQ(gloss(c.source, c.translation), c.expected) << c.translation;
}

TEST(Gloss, EchoOfAnUnfinishedSource) {
  // The group holds the unfinished source's last two words, every word up to them backed; words after
  // them are not looked at.
  EXPECT_EQ(gloss("we moved it", "옮겼어요 (moved it later)"), "옮겼어요");
  // A finished source sentence is no echo: the unbacked "later" keeps the group.
  EXPECT_EQ(gloss("we moved it.", "옮겼어요 (moved it later)"), std::nullopt);
  EXPECT_EQ(gloss("we moved it", "옮겼어요 (later)"), std::nullopt);
}

TEST(Gloss, KeepAndRemarks) {
  EXPECT_EQ(gloss_or_keep("Hi", "안녕"), "안녕");
  EXPECT_EQ(gloss_or_keep("the roadmap", "(roadmap)"), "(roadmap)");
  EXPECT_EQ(remark_then_gloss("We need the roadmap", "로드맵(roadmap)이 필요해요 — this translation is natural"),
            "로드맵이 필요해요");
}

TEST(Gloss, Numbers) {
  EXPECT_EQ(ordinal_value("21st"), 21.0);
  EXPECT_EQ(ordinal_value("3rd"), 3.0);
  EXPECT_EQ(ordinal_value("1th"), 1.0);
  EXPECT_EQ(ordinal_value("3"), 3.0);
  EXPECT_EQ(ordinal_value("th"), std::nullopt);
  EXPECT_EQ(ordinal_value("3a"), std::nullopt);
  EXPECT_EQ(ordinal_value(""), std::nullopt);
  EXPECT_EQ(ordinal_value(std::string(400, '9')), std::nullopt);  // too long for a double: no number
  EXPECT_EQ(digit_numbers("a12b003 4"), (std::vector<double>{12, 3, 4}));
  const std::vector<double> huge = digit_numbers(std::string(400, '9') + " 5");
  ASSERT_EQ(huge.size(), 2u);
  EXPECT_TRUE(std::isnan(huge[0]));
  EXPECT_EQ(huge[1], 5);
}

TEST(Gloss, SourceBacked) {
  const GlossSource source = gloss_source("The 21st item, 서울역에서!");
  EXPECT_TRUE(source.ends_sentence);
  EXPECT_TRUE(source_backed(source, "item"));
  EXPECT_TRUE(source_backed(source, "서울"));  // non-ASCII: a substring of the folded source
  EXPECT_FALSE(source_backed(source, "ite"));  // ASCII: whole words only
  EXPECT_TRUE(source_backed(source, "twenty") == false);
  EXPECT_TRUE(source_backed(gloss_source("twenty one"), "21"));  // a value the source states in words
}

}  // namespace
}  // namespace tavro::translate
