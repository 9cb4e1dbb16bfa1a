#include "engine/publish/text_measures.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

TEST(TextWeight, WideLettersWeighThreeOtherLettersAndDigitsOneTheRestNothing) {
  struct Case {
    std::string text;
    std::uint64_t weight;
  };
  const std::vector<Case> cases = {
      {"budget 2025", 10},
      {"예산", 6},              // Hangul syllables
      {"かな", 6},              // kana
      {"会议", 6},              // CJK ideographs
      {"\xEF\xA8\x91", 3},      // U+FA11, a compatibility ideograph
      {"\xE1\x84\x80", 3},      // U+1100, a Hangul jamo
      {"\xEF\xBD\xB1", 1},      // U+FF71, half-width katakana: a letter, but not wide
      {"\xC2\xAA\xC2\xB2", 2},  // ª and ², letter and digit outside ASCII
      {"Ⅻ", 1},                 // a letter number
      {"¿Qué? ¡Sí!", 5},
      {"... -- !!", 0},
      {"", 0},
      {"\xFF\xFE ab", 2},  // invalid bytes weigh nothing
  };
  for (const Case& c : cases) EXPECT_EQ(text_weight(c.text), c.weight) << c.text;
}

TEST(TermsShareSmall, AtMostFourTenthsOfTheTextIsSmall) {
  struct Case {
    std::string text;
    std::vector<std::string> terms;
    bool small;
  };
  const std::vector<Case> cases = {
      {"abcde fghij", {"abcd"}, true},                       // 4 of 10: exactly the limit
      {"abcde fghij", {"abcde"}, false},                     // 5 of 10
      {"abcde fghij", {"ab", "ab"}, true},                   // listed twice counts twice: 4 of 10
      {"abcde fghij", {"abc", "abc"}, false},                // 6 of 10
      {"abcde fghij", {"ABCDE", "xyz"}, true},               // not in the text (case counts)
      {"예산 회의 일정", {"예산", "회의"}, false},           // 12 of 18
      {"예산 회의 일정 확정 보고", {"예산", "회의"}, true},  // 12 of 30: exactly the limit
      {"", {""}, true},                                      // weight 0 counts as 1; an empty term weighs nothing
      {"...", {"..."}, true},
      {"ok", {"ok"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(terms_share_small(c.text, c.terms), c.small) << c.text;
}

TEST(CutToBytes, TheCutNeverSplitsACharacter) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string cut;
  };
  const std::vector<Case> cases = {
      {"es-ko", 16, "es-ko"},  // short enough
      {"abcdefghijklmnopqrstuvwxyz", 16, "abcdefghijklmnop"},
      {"안녕하세요", 7, "안녕"},  // 3 bytes a syllable
      {"안녕하세요", 9, "안녕하"},
      {"ab안녕", 4, "ab"},  // a syllable would end at byte 5
      {"\xFF\xFE"
       "abc",
       3,
       "\xFF\xFE"
       "a"},  // invalid bytes count one each
      {"한", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(cut_to_bytes(c.text, c.max), c.cut) << c.text << " " << c.max;
}

}  // namespace
}  // namespace tavro::engine
