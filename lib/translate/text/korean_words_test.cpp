#include "translate/text/korean_words.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "translate/text/words.h"

namespace tavro::translate {
namespace {

using KoreanWordsTexts = std::vector<std::string>;

// The folded forms of the given words, sorted as korean_content_word sorts them.
KoreanWordsTexts folded(std::vector<std::string> words) {
  KoreanWordsTexts out;
  for (const auto& w : words) out.push_back(match_fold(w));
  std::sort(out.begin(), out.end());
  return out;
}

TEST(KoreanContentWord, StemsAndForms) {
  struct Case {
    std::string run;
    KoreanWordsTexts forms;  // plain Hangul, folded by the test
  };
  const std::vector<Case> cases = {
      {"예산이", {"예산이", "예산", "예산여"}},            // 여: the vowel variant of 이
      {"예산을", {"예산", "예산을", "예산으", "예산어"}},  // 으: the final dropped; 어 its variant
      {"가방에서", {"가방에서", "가방에", "가방"}},        // 가방 twice, merged
      {"알려줬다", {"알려줬다", "알려줬", "알려줘", "알려주", "알려", "알리"}},  // giving ending 줬
      {"보고서들이", {"보고서들이", "보고서들", "보고서", "보고서들여"}},        // a plural
  };
  for (const auto& c : cases) {
    const auto word = korean_content_word(c.run);
    ASSERT_TRUE(word) << c.run;
    EXPECT_EQ(word->word, c.run);
    EXPECT_EQ(word->forms, folded(c.forms)) << c.run;
  }
}

TEST(KoreanContentWord, NoContentWord) {
  for (const char* run : {"회의에서",  // 회의 is a stop word
                          "갔어요",    // the stem 갔 has one syllable
                          "준비",      // a stop word
                          "사람들이",  // its plural stem 사람 is a stop word
                          "해달라고",  // 달라고 leaves the one-syllable 해
                          "를"}) {
    EXPECT_FALSE(korean_content_word(run)) << run;
  }
  EXPECT_EQ(korean_content_word("않았어요")->forms, (KoreanWordsTexts{std::string(negation_form)}));
  EXPECT_NE(korean_content_word("끊임없이")->forms,
            (KoreanWordsTexts{std::string(negation_form)}));  // -없이 stays a word
}

TEST(ContentWordsKo, LatinRunsFollowTheEnglishRules) {
  const auto words = content_words_ko("API를 배포했어요");
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words[0].word, "API");
  EXPECT_EQ(words[0].forms, (KoreanWordsTexts{"api"}));
}

TEST(KoreanForms, Helpers) {
  EXPECT_EQ(drop_final_consonant("갔"), match_fold("가"));
  EXPECT_EQ(drop_final_consonant("예산을"), match_fold("예산으"));
  EXPECT_EQ(drop_final_consonant("가"), std::nullopt);
  EXPECT_EQ(drop_final_consonant("abc"), std::nullopt);
  EXPECT_EQ(drop_final_consonant(""), std::nullopt);

  EXPECT_EQ(vowel_variant(match_fold("가지")), match_fold("가져"));
  EXPECT_EQ(vowel_variant(match_fold("해보")), match_fold("해봐"));
  EXPECT_EQ(vowel_variant(match_fold("해봐")), match_fold("해보"));
  EXPECT_EQ(vowel_variant(match_fold("가")), std::nullopt);    // fewer than four code points
  EXPECT_EQ(vowel_variant(match_fold("가서")), std::nullopt);  // ᅥ has no partner
  EXPECT_EQ(vowel_variant(match_fold("그")), std::nullopt);

  EXPECT_EQ(strip_giving_ending("보내달라고"), "보내");
  EXPECT_EQ(strip_giving_ending("도와줘"), "도와");
  EXPECT_EQ(strip_giving_ending("알려드렸"), "알려");
  EXPECT_EQ(strip_giving_ending("줘"), std::nullopt);  // not longer than the ending
  EXPECT_EQ(strip_giving_ending("회의"), std::nullopt);
}

}  // namespace
}  // namespace tavro::translate
