#include "engine/lines/text_measures.h"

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

TEST(SentencesSplit, ASentenceEndsOnlyWhereSpaceOrTheEndFollows) {
  struct Case {
    std::string text;
    std::vector<std::string_view> sentences;
  };
  const std::vector<Case> cases = {
      {"Done. Next item is 3.5 million! Right", {"Done.", "Next item is 3.5 million!", "Right"}},
      {"Wait... then go.", {"Wait...", "then go."}},
      {"Really?! Yes.", {"Really?!", "Yes."}},
      {"  \n\t ", {}},
      {"", {}},
      {"会议结束。下周再谈。", {"会议结束。下周再谈。"}},
      {"会议结束。 下周再谈。", {"会议结束。", "下周再谈。"}},
      {"v2.0 ships.\u3000Then QA", {"v2.0 ships.", "Then QA"}},  // an ideographic space is white space
  };
  for (const Case& c : cases) {
    const std::vector<std::string_view> got = sentences_split(c.text);
    EXPECT_EQ(got, c.sentences) << c.text;
  }
}

TEST(AsSentence, TrimsAndEndsWithAFullStopUnlessItEndsAlready) {
  EXPECT_EQ(as_sentence("  send the deck by Friday \n"), "send the deck by Friday.");
  EXPECT_EQ(as_sentence(" Who books the room? "), "Who books the room?");
  EXPECT_EQ(as_sentence("예산을 확정했다。"), "예산을 확정했다。");
  EXPECT_EQ(as_sentence("Great!"), "Great!");
}

TEST(ItemTextCheck, NeedsTwoWordsOrDenseScriptAndOneLongCitedLine) {
  const std::vector<ItemLine> lines = {
      {.id = 4, .heard = "Yes."},
      {.id = 5, .heard = "We will move the launch to next Friday."},
      {.id = 6, .heard = "来週の金曜日に発売を延期します"},
  };
  struct Case {
    std::string text;
    std::vector<std::uint64_t> cited;
    bool pass;
  };
  const std::vector<Case> cases = {
      {"Approved", {5}, false},         // one English word
      {"Move the launch", {5}, true},   //
      {"Move the launch", {4}, false},  // rests on "Yes." alone
      {"Move the launch", {9}, false},  // cites nothing of the round
      {"発売を延期する", {6}, true},    // seven wide characters, no space
      {"延期", {6}, false},             // too few wide characters for dense script
      {"출시연기결정", {5}, false},     // one Korean word, however long its line
      {"출시 연기", {5}, true},         //
  };
  for (const Case& c : cases) EXPECT_EQ(item_text_check(c.text, c.cited, lines), c.pass) << c.text;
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
