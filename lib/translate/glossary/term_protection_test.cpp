/*
 * Checks term protection step by step: making the pairs, hiding terms, and restoring them with
 * fitting Korean particles. Most cases build their terms or ProtectedText by hand, so that a
 * failure points to one function. The last larger test runs both directions on a long text under a
 * work budget.
 */
#include "translate/glossary/term_protection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/work_budget.h"
#include "translate/text/script.h"

namespace tavro::translate {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(ProtectableTerms, TargetsAreCutAtTheSlashAndCheckedForTheScript) {
  GlossaryEntry meeting = term_new(" meeting ", " 회의 / 미팅");
  meeting.variants = {"mtg", " "};
  // Each of these three fails for its own reason: target equal to source, target not in Korean
  // script, target empty.
  const std::vector<GlossaryEntry> entries = {meeting, term_new("GPU", "GPU"), term_new("budget", "the budget plan"),
                                              term_new("agenda", "")};
  EXPECT_THAT(protectable_terms(entries, written_in_korean),
              ElementsAre(ProtectableTerm{"meeting", "회의"}, ProtectableTerm{"mtg", "회의"}));
}

TEST(ProtectTerms, LongerTermsFirstAndOnePlaceholderPerTarget) {
  // The search order is by length: both 13-character forms, then "review", then "API". Letters
  // follow that order, not the position in the text, so "API" gets C although it stands before
  // "review". "Design Review" finds nothing left to replace.
  const std::vector<ProtectableTerm> terms = {
      {"API", "에이피아이"}, {"design review", "설계 검토"}, {"review", "검토"}, {"Design Review", "설계 검토"}};
  const ProtectedText hidden = protect_terms("The design review covers the API and the APIs; review it.", terms);
  EXPECT_EQ(hidden.text, "The TVQA covers the TVQC and the APIs; TVQB it.");
  EXPECT_THAT(hidden.mappings, ElementsAre(TermMapping{"TVQA", "설계 검토"}, TermMapping{"TVQB", "검토"},
                                           TermMapping{"TVQC", "에이피아이"}));
}

TEST(ProtectTerms, AKoreanTermMayBeFollowedByAParticle) {
  const std::vector<ProtectableTerm> terms = {{"회의", "meeting"}};
  EXPECT_EQ(protect_terms("회의를 시작해요", terms).text, "TVQA를 시작해요");
  // Here a letter stands before the term, so it is part of a longer word.
  EXPECT_EQ(protect_terms("본회의를 시작해요", terms).text, "본회의를 시작해요");
}

TEST(ProtectTerms, AtMostTwentySixTargetsAndNeverATextWithTheHead) {
  std::vector<ProtectableTerm> terms;
  std::string text;
  for (int i = 0; i < 27; ++i) {
    // All words have two characters, so the stable sort keeps their order and "xa" is the one that
    // comes too late.
    const std::string word = std::string(i < 26 ? "w" : "x") + static_cast<char>('a' + i % 26);
    terms.push_back({word, "대상" + std::to_string(i)});
    text += word + " ";
  }
  const ProtectedText hidden = protect_terms(text, terms);
  EXPECT_EQ(hidden.mappings.size(), 26u);
  EXPECT_EQ(hidden.text.substr(hidden.text.size() - 3), "xa ");  // the 27th stays
  EXPECT_EQ(protect_terms("tvqx meeting", {{{"meeting", "회의"}}}), (ProtectedText{"tvqx meeting", {}}));
}

TEST(RestoreTerms, ParticlesFitTheRestoredTermsLastSyllable) {
  struct Case {
    const char* target;
    const char* answer;
    const char* restored;
  };
  // The cases cover both directions of the change, the ㄹ ending of 서울, a placeholder in lower
  // case, "이" inside a longer word, and a target without a Hangul ending, whose particle is left
  // alone.
  const std::vector<Case> cases = {
      {"회의", "TVQA을 시작해요", "회의를 시작해요"},
      {"검토", "TVQA은 끝났어요", "검토는 끝났어요"},
      {"일정", "TVQA를 봐요", "일정을 봐요"},
      {"서울", "TVQA으로 가요", "서울로 가요"},
      {"회의", "TVQA으로 바꿔요", "회의로 바꿔요"},
      {"일정", "TVQA로 정해요", "일정으로 정해요"},
      {"회의", "tvqa이 있어요", "회의가 있어요"},
      {"회의", "TVQA이다", "회의이다"},
      {"meeting", "TVQA을", "meeting을"},
  };
  for (const Case& c : cases) {
    const ProtectedText hidden{"TVQA", {{"TVQA", c.target}}};
    EXPECT_EQ(restore_terms(hidden, c.answer, "ko"), std::optional<std::string>(c.restored)) << c.answer;
  }
  // For any code other than "ko" the particle stays as the answer had it.
  EXPECT_EQ(restore_terms({"TVQA", {{"TVQA", "회의"}}}, "TVQA을", "ja"), std::optional<std::string>("회의을"));
}

TEST(RestoreTerms, ARepeatedOrMangledPlaceholderGivesNone) {
  const ProtectedText hidden{"The TVQA starts", {{"TVQA", "회의"}}};
  EXPECT_EQ(restore_terms(hidden, "TVQA TVQA 시작", "ko"), std::nullopt);
  // The placeholder is not found in this form, but its head is still there after the replacements.
  EXPECT_EQ(restore_terms(hidden, "TVQ-A 시작", "ko"), std::nullopt);
  EXPECT_EQ(restore_terms(hidden, "시작해요", "ko"), std::optional<std::string>("시작해요"));  // dropped: not here
}

// Each term occurs 100,000 times, so rebuilding the text per match would make the work grow with
// the square of the length.
TEST(TermProtection, LongTextsCostTheirLength) {
  std::string text;
  std::string answer;
  for (int i = 0; i < 100'000; ++i) {
    text += "회의 a ";
    answer += "TVQA를 a ";
  }
  // "a" is searched second, when the lower-cased text also has an "a" in each "tvqa"; those lie
  // inside earlier replacements and must be skipped.
  const std::vector<ProtectableTerm> terms = {{"회의", "meeting"}, {"a", "에이"}};
  base::testing::expect_within_budget("protect_terms and restore_terms", [&] {
    const ProtectedText hidden = protect_terms(text, terms);
    EXPECT_EQ(hidden.mappings.size(), 2u);
    EXPECT_EQ(hidden.text.substr(0, 10), "TVQA TVQB ");
    // The mapping is swapped for a Korean target so that the particle step runs at every
    // occurrence too.
    const auto restored = restore_terms({hidden.text, {{"TVQA", "회의"}}}, answer, "ko");
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->substr(0, 11), "회의를 a");
  });
}

TEST(HasMarker, AnyAsciiCase) {
  EXPECT_TRUE(has_marker("a tVq b"));
  EXPECT_FALSE(has_marker("TV Q"));
}

}  // namespace
}  // namespace tavro::translate
