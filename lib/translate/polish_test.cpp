/*
 * Checks the polish functions with literal texts, from language choice and prompt building to time
 * spacing and the comparison of two texts. The negative cases matter most: mixed scripts, unknown
 * codes and near misses of the time forms.
 */
#include "translate/polish.h"

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

TEST(PolishLanguage, HangulOrLatinLettersOnly) {
  struct Case {
    const char* text;
    std::optional<std::string_view> code;
  };
  const std::vector<Case> cases = {{"Thanks, see you at 3", "en"},
                                   {"감사합니다 see you", "ko"},
                                   {"こんにちは", std::nullopt},
                                   {"1234", std::nullopt},
                                   {"Café", "en"},
                                   {"Привет", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(polish_language(c.text), c.code) << c.text;
}

TEST(PolishPrompt, ThePromptAndTheToneRule) {
  // The exact sizes are pinned, so an edit that changes a prompt's length must change these
  // numbers and the header's comment too.
  EXPECT_EQ(kPolishPromptEn.size(), 449u);
  EXPECT_EQ(kPolishPromptKo.size(), 435u);
  EXPECT_EQ(polish_prompt("ko", Tone::None), std::string(kPolishPromptKo));
  EXPECT_EQ(polish_prompt("ko", Tone::Polite), std::string(kPolishPromptKo) + "\n\n" + std::string(kPoliteToneRule));
  EXPECT_EQ(polish_prompt("en", Tone::Casual), std::string(kPolishPromptEn) + "\n\n" + std::string(kCasualToneRule));
  EXPECT_EQ(polish_prompt("ja", Tone::None), std::nullopt);
  // Codes are compared whole, so a longer code that starts with "en" is refused.
  EXPECT_EQ(polish_prompt("eng", Tone::None), std::nullopt);
}

TEST(SpaceTimes, ABlankBetweenADigitAndItsHalfOfTheDay) {
  EXPECT_EQ(space_times("3pm"), "3 pm");
  EXPECT_EQ(space_times("at 10a.m. sharp"), "at 10 a.m. sharp");
  EXPECT_EQ(space_times("3PM."), "3 PM.");
  EXPECT_EQ(space_times("3pmx"), "3pmx");
  EXPECT_EQ(space_times("3 pm"), "3 pm");
  // The syllable between digit and "pm" breaks the direct contact that space_times needs.
  EXPECT_EQ(space_times("3시 pm"), "3시 pm");
}

TEST(PolishCheck, NumbersAndNegationsOfTheTwoTexts) {
  EXPECT_EQ(polish_check("en", "Meet at 3pm", "Meet at 3 pm"), (PolishCheck{false, false}));
  EXPECT_EQ(polish_check("en", "Meet at 3pm", "Meet at 4pm"), (PolishCheck{true, false}));
  EXPECT_EQ(polish_check("en", "I can't come", "I can come"), (PolishCheck{false, true}));
  EXPECT_EQ(polish_check("en", "I can come", "I cannot come"), (PolishCheck{false, true}));
  // The 3 survives, so only the swapped comparison reports the added 2.
  EXPECT_EQ(polish_check("en", "See you at 3", "See you at 3, and bring 2 copies"), (PolishCheck{true, false}));
  // The negation is worded differently but present on both sides, so nothing differs.
  EXPECT_EQ(polish_check("ko", "3시에 못 가요", "3시에 갈 수 없습니다"), (PolishCheck{false, false}));
}

}  // namespace
}  // namespace tavro::translate
