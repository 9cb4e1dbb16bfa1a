/*
 * Exercises the pack-bound checks with real packs, mostly en-ko, using short sentences whose
 * outcome turns on one feature. The tests are independent and share only a constant en-ko pack.
 * The last one runs the negation and number checks over the example translations that the packs
 * carry, so a new pack or example is covered without a new test.
 */
#include "translate/checks/pack_checks.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

// The static copy is made on the first call and handed out by reference afterwards.
const LanguagePack& pack_checks_en_ko() {
  static const LanguagePack pack = *pack_by_code("en-ko");
  return pack;
}

TEST(PackChecks, ClosingPhrases) {
  EXPECT_TRUE(pack_word_match(pack_checks_en_ko(), "Thank you for watching!"));
  // A closing phrase said twice still matches the whole text, while one extra word in the next
  // line prevents it.
  EXPECT_TRUE(pack_word_match(pack_checks_en_ko(), "thank you for watching thank you for watching"));
  EXPECT_FALSE(pack_word_match(pack_checks_en_ko(), "thank you for watching, everyone"));
  // The same text fails in whole-text mode and passes in start mode, which accepts anything after
  // the opening words.
  EXPECT_FALSE(pack_word_match(pack_checks_en_ko(), "Subtitles by the studio"));
  EXPECT_TRUE(pack_word_match_start(pack_checks_en_ko(), "Subtitles by the studio"));
  EXPECT_TRUE(pack_word_match(*pack_by_code("ko-en"), "시청해 주셔서 감사합니다."));
  EXPECT_TRUE(pack_word_match_start(*pack_by_code("ja-ko"), "字幕制作：山田"));
  EXPECT_FALSE(pack_word_match(*pack_by_code("ja-ko"), "Thank you for watching!"));  // by the source language
}

TEST(PackChecks, NegationChanged) {
  const std::string source = "We are not shipping on Friday.";
  EXPECT_TRUE(negation_changed(pack_checks_en_ko(), source, "금요일에 출시해요."));
  EXPECT_FALSE(negation_changed(pack_checks_en_ko(), source, "금요일에는 출시하지 않아요."));
  // An untranslated text is no change, although it contains a negation.
  EXPECT_FALSE(negation_changed(pack_checks_en_ko(), source, source));
  EXPECT_TRUE(negation_changed(pack_checks_en_ko(), "We ship on Friday.", "금요일에는 출시하지 않아요."));  // added
  EXPECT_TRUE(negation_changed(*pack_by_code("ko-en"), "금요일에는 출시하지 않아요.", "We ship on Friday."));
  EXPECT_TRUE(negation_changed(*pack_by_code("es-en"), "No vamos a ir.", "We are going."));
  EXPECT_TRUE(negation_changed(*pack_by_code("zh-en"), "对，我们去。", "No, we go."));  // the bare-no check
}

TEST(PackChecks, AnswerUsable) {
  EXPECT_TRUE(answer_usable(pack_checks_en_ko(), "Good morning", "좋은 아침이에요."));
  EXPECT_FALSE(answer_usable(pack_checks_en_ko(), "Good morning", "Good morning"));                        // an echo
  // The answer differs from the source and its 27 characters are within the limit of 3 × 17 + 20 =
  // 71, so the script test is what rejects it.
  EXPECT_FALSE(answer_usable(pack_checks_en_ko(), "Let's move on now", "Let's move on to the budget"));    // not Korean
  // Written in Korean and short enough, this passes the shape test; 죄송 is the marker, 번역할 speaks
  // of translating, and the source does not.
  EXPECT_FALSE(answer_usable(pack_checks_en_ko(), "Can you hear me?", "죄송하지만 번역할 수 없습니다."));  // a refusal
}

TEST(PackChecks, TopicShift) {
  EXPECT_TRUE(contains_any(pack_checks_en_ko(), "OK, Moving On to the budget"));
  EXPECT_FALSE(contains_any(pack_checks_en_ko(), "We keep moving"));
  EXPECT_TRUE(contains_any(*pack_by_code("ko-en"), "이제 다음 안건입니다"));
  EXPECT_TRUE(contains_any(*pack_by_code("es-en"), "Pasemos a la agenda"));
}

TEST(PackChecks, NumbersThroughThePackReaders) {
  const numguard::NumberReport lost =
      pack_numbers_check(pack_checks_en_ko(), "About 250 people came.", "사람들이 왔어요.");
  // ASSERT ends the test here on a wrong size, before lost[0] is read.
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].text, "250");
  EXPECT_EQ(lost[0].kind, numguard::FindingKind::MissingNumber);
  // 만 stands for 10,000, so 30만 is 30 × 10,000 = 300,000 and nothing is reported.
  EXPECT_TRUE(pack_numbers_check(*pack_by_code("ko-en"), "30만 명", "300,000 people").empty());
  EXPECT_TRUE(pack_numbers_check(*pack_by_code("zh-en"), "观众有30万人", "300,000 viewers").empty());
  // 30,000 is a tenth of the source's number, so a finding is expected.
  EXPECT_FALSE(pack_numbers_check(*pack_by_code("zh-en"), "观众有30万人", "30,000 viewers").empty());
  EXPECT_EQ(pack_numbers_shown(pack_checks_en_ko(), "About 250 people came.", "약 250명이 왔어요."),
            (std::vector<std::string>{"250"}));
}

TEST(PackChecks, HasNumbers) {
  EXPECT_TRUE(has_numbers("Version 2 ships"));
  // Numbers written as words count as well as digits, here in English and next in Korean.
  EXPECT_TRUE(has_numbers("three hundred people"));
  EXPECT_TRUE(has_numbers("삼십 명"));
  EXPECT_FALSE(has_numbers("Nobody came"));
  EXPECT_FALSE(has_numbers(""));
}

// Each reference translation keeps the negations and the numbers of its sentence, for every pack.
TEST(PackChecks, CheckExamplesPassTheirPacksChecks) {
  for (const LanguagePack& pack : language_packs()) {
    for (const CheckExample& example : pack.check_examples) {
      EXPECT_FALSE(negation_changed(pack, example.source, example.reference))
          << pack.id << ": " << example.source << " -> " << example.reference;
      for (const numguard::NumberFinding& finding : pack_numbers_check(pack, example.source, example.reference)) {
        // Does not stop the test, so one run lists the findings of all examples.
        ADD_FAILURE() << pack.id << ": " << example.source << " -> " << example.reference << ": " << finding.text
                      << " kind " << static_cast<int>(finding.kind);
      }
    }
  }
}

}  // namespace
}  // namespace tavro::translate
