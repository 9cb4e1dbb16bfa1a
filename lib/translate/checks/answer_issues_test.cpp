/*
 * Runs translation_issues on the en-ko pack with short English sentences and Korean answers, and
 * checks which issues come back and in what order. One further test covers the display text of a
 * translation error.
 */
#include "translate/checks/answer_issues.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "translate/translation_error.h"

namespace tavro::translate {
namespace {

using AnswerIssuesKind = TranslationIssue::Kind;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One name with its target first; a loss is reported by this first form, 민수, even though the
// source says Minsu.
const std::vector<std::vector<std::string>> kMinsu = {{"민수", "Minsu", "Minsoo"}};

TEST(TranslationIssues, NamesPassInAnyOfTheirFormsAndAreReportedByTheirTarget) {
  const LanguagePack pack = *pack_by_code("en-ko");
  const std::string source = "Minsu will present today.";
  EXPECT_THAT(translation_issues(pack, source, "오늘 민수 씨가 발표해요.", kMinsu), IsEmpty());
  EXPECT_THAT(translation_issues(pack, source, "오늘 MINSU 씨가 발표해요.", kMinsu), IsEmpty());
  EXPECT_THAT(translation_issues(pack, source, "오늘 발표해요.", kMinsu),
              ElementsAre(TranslationIssue{AnswerIssuesKind::MissingName, "민수"}));
  // One name that has no forms at all: it cannot be missing, so the same answer that failed above
  // passes.
  const std::vector<std::vector<std::string>> formless = {{}};
  EXPECT_THAT(translation_issues(pack, source, "오늘 발표해요.", formless), IsEmpty());
}

TEST(TranslationIssues, ConditionsNeedSomeMarkerOfDoubtInTheTranslation) {
  const LanguagePack pack = *pack_by_code("en-ko");
  EXPECT_THAT(translation_issues(pack, "We might ship on Friday.", "금요일에 출시해요.", {}),
              ElementsAre(TranslationIssue{AnswerIssuesKind::Condition, ""}));
  // 것 같아요 carries the doubt of "might", which is enough; the wording need not match the source's
  // hedge.
  EXPECT_THAT(translation_issues(pack, "We might ship on Friday.", "금요일에 출시할 것 같아요.", {}), IsEmpty());
  EXPECT_THAT(translation_issues(pack, "We ship on Friday.", "금요일에 출시해요.", {}), IsEmpty());
}

TEST(TranslationIssues, IssuesComeInTheOrderOfTheirKinds) {
  const LanguagePack pack = *pack_by_code("en-ko");
  // The answer only says that we start: it drops Minsu, the 3, the "not" and the "if", one loss
  // for each kind.
  const auto issues = translation_issues(pack, "If Minsu is not here by 3, we start.", "우리는 시작해요.", kMinsu);
  ASSERT_EQ(issues.size(), 4u);
  EXPECT_EQ(issues[0], (TranslationIssue{AnswerIssuesKind::MissingName, "민수"}));
  EXPECT_EQ(issues[1].kind, AnswerIssuesKind::Number);
  EXPECT_EQ(issues[1].text, "3");
  EXPECT_EQ(issues[2], (TranslationIssue{AnswerIssuesKind::Negation, ""}));
  EXPECT_EQ(issues[3], (TranslationIssue{AnswerIssuesKind::Condition, ""}));
}

TEST(TranslationIssues, TheErrorDisplayIsTheErrorsOwn) {
  EXPECT_EQ(TranslationError::request("no logits").display(), "translation request: no logits");
}

}  // namespace
}  // namespace tavro::translate
