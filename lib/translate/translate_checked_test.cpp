#include "translate/translate_checked.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "translate/checks/pack_checks.h"

namespace tavro::translate {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Scripted: answers in turn, and the texts it was asked to translate.
struct Scripted {
  std::vector<std::expected<std::string, TranslationError>> answers;
  std::vector<std::string> asked;
  TranslateText fn() {
    return [this](std::string_view text, std::string_view from, std::string_view to) {
      EXPECT_EQ(from, "en");
      EXPECT_EQ(to, "ko");
      asked.emplace_back(text);
      return answers.at(asked.size() - 1);
    };
  }
};

const std::vector<GlossaryEntry> kEntries = {term_new("meeting", "회의")};

TEST(TranslateChecked, TermsTravelAsPlaceholdersAndComeBackWithTheirParticle) {
  Scripted model{{std::string(" 오늘 TVQA을 3시에 하지 않아요. ")}};
  auto checked =
      translate_checked(model.fn(), *pack_by_code("en-ko"), "We are not having the meeting at 3 today.", kEntries);
  ASSERT_TRUE(checked);
  EXPECT_THAT(model.asked, ElementsAre("We are not having the TVQA at 3 today."));
  EXPECT_EQ(checked->text, "오늘 회의를 3시에 하지 않아요.");
  EXPECT_THAT(checked->numbers, IsEmpty());
  EXPECT_FALSE(checked->source_kept);
  EXPECT_FALSE(checked->negation_differs);
  EXPECT_FALSE(checked->terms_unprotected);
}

TEST(TranslateChecked, ADuplicatedPlaceholderSendsThePlainSource) {
  Scripted model{{std::string("TVQA TVQA 시작해요"), std::string("회의를 시작해요")}};
  auto checked = translate_checked(model.fn(), *pack_by_code("en-ko"), "The meeting starts.", kEntries);
  ASSERT_TRUE(checked);
  EXPECT_THAT(model.asked, ElementsAre("The TVQA starts.", "The meeting starts."));
  EXPECT_EQ(checked->text, "회의를 시작해요");
  EXPECT_TRUE(checked->terms_unprotected);
}

TEST(TranslateChecked, AnEmptyOrWrongScriptAnswerKeepsTheSource) {
  for (const char* answer : {"  ", "The meeting starts now, sorry."}) {
    Scripted model{{std::string(answer)}};
    auto checked = translate_checked(model.fn(), *pack_by_code("en-ko"), "The meeting starts at 3.", {});
    ASSERT_TRUE(checked);
    EXPECT_EQ(*checked, (CheckedTranslation{"The meeting starts at 3.", {}, true, false, false})) << answer;
  }
}

TEST(TranslateChecked, ACurrencyChangeCountsOnlyWhenTheSourceHasNumbers) {
  const LanguagePack pack = *pack_by_code("en-ko");
  const auto currency = [](const numguard::NumberFinding& f) { return f.kind == numguard::FindingKind::AddedCurrency; };
  struct Case {
    const char* source;
    const char* answer;
    bool kept;
  };
  for (const Case& c : {Case{"The price stays the same.", "가격은 20유로 그대로예요.", false},
                        Case{"The price is 20 dollars.", "가격은 20유로예요.", true}}) {
    const auto raw = pack_numbers_check(pack, c.source, c.answer);
    ASSERT_TRUE(std::any_of(raw.begin(), raw.end(), currency)) << c.source;
    Scripted model{{std::string(c.answer)}};
    auto checked = translate_checked(model.fn(), pack, c.source, {});
    ASSERT_TRUE(checked);
    EXPECT_EQ(std::any_of(checked->numbers.begin(), checked->numbers.end(), currency), c.kept) << c.source;
    EXPECT_EQ(checked->numbers.size(), raw.size() - (c.kept ? 0 : 1)) << c.source;
  }
}

TEST(TranslateChecked, TheTranslateFunctionsErrorIsReturnedUnretried) {
  Scripted model{{std::unexpected(TranslationError::request("no logits"))}};
  auto checked = translate_checked(model.fn(), *pack_by_code("en-ko"), "The meeting starts.", kEntries);
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error(), TranslationError::request("no logits"));
  EXPECT_EQ(model.asked.size(), 1u);
}

TEST(TranslateChecked, ALostNegationIsReported) {
  Scripted model{{std::string("금요일에 출시해요.")}};
  auto checked = translate_checked(model.fn(), *pack_by_code("en-ko"), "We are not shipping on Friday.", {});
  ASSERT_TRUE(checked);
  EXPECT_TRUE(checked->negation_differs);
}

}  // namespace
}  // namespace tavro::translate
