/*
 * Checks the score of single candidates, then the cuts made from small hand-written lists, and
 * last the cuts made with jieba's full list. The small lists isolate one rule per case; the full
 * list shows the rules working together on real sentences.
 */
#include "speech/g2p/zh/segment.h"

#include <cmath>

#include <gtest/gtest.h>

#include "base/files.h"
#include "speech/g2p/data_file.h"
#include "test_paths.h"

namespace tavro::speech {
namespace {

using Words = std::vector<std::string_view>;

TEST(WordScore, ScoresListedWordsSingleCharactersAndPhrases) {
  const FrequencyTable frequencies = frequency_table_load("中国 20\n零 0\n");
  const PhraseTable phrases = phrase_table_load("北京: běi jīng\n");
  // Equals the total of the list above, 20 and 0, so 中国 scores exactly 0 and the unlisted entries
  // −ln 20.
  const double log_total = std::log(20.0);
  EXPECT_DOUBLE_EQ(*word_score("中国", 2, log_total, frequencies, phrases), std::log(20.0) - log_total);
  EXPECT_DOUBLE_EQ(*word_score("零", 1, log_total, frequencies, phrases), -log_total);  // frequency 0 counts as 1
  EXPECT_DOUBLE_EQ(*word_score("中", 1, log_total, frequencies, phrases), -log_total);
  EXPECT_DOUBLE_EQ(*word_score("北京", 2, log_total, frequencies, phrases), -log_total);
  EXPECT_EQ(word_score("中北", 2, log_total, frequencies, phrases), std::nullopt);
}

// For 研究生命 both two-word routes subtract log_total twice, so the frequencies decide: 500 × 400
// beats 5 × 1. In 甲乙丙 the two-word routes tie, and the longer first word wins.
TEST(SegmentHan, TakesTheMostProbableRoute) {
  const PhraseTable phrases = phrase_table_load("北京: běi jīng\n");
  const struct {
    const char* name;
    const char* words;
    const char* run;
    Words cut;
  } cases[] = {
      {"frequent words", "我们 100\n在 50\n读书 30\n", "我们在读书", {"我们", "在", "读书"}},
      {"a rarer long word loses to two frequent ones",
       "研究 500\n生命 400\n研究生 5\n命 1\n",
       "研究生命",
       {"研究", "生命"}},
      {"unknown characters one by one", "", "甲乙丙", {"甲", "乙", "丙"}},
      {"a phrase counts as a word", "在 10\n", "在北京", {"在", "北京"}},
      {"equal scores: the longer word", "中国 1\n", "中国", {"中国"}},
      {"equal scores: the longer word where they first differ", "甲乙 1\n乙丙 1\n", "甲乙丙", {"甲乙", "丙"}},
      {"eight characters at most", "甲乙丙丁戊己庚辛 1000\n", "甲乙丙丁戊己庚辛壬", {"甲乙丙丁戊己庚辛", "壬"}},
      {"a ninth character is never reached",
       "甲乙丙丁戊己庚辛壬 1000\n",
       "甲乙丙丁戊己庚辛壬",
       {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬"}},
      {"empty run", "中 1\n", "", {}},
  };
  for (const auto& c : cases) {
    // The tables are temporaries, which is fine because the returned words are views into c.run.
    EXPECT_EQ(segment_han(c.run, frequency_table_load(c.words), phrases), c.cut) << c.name;
  }
}

// jieba's own frequency list: the cuts are those of jieba's segmenter without its HMM for unknown words.
TEST(SegmentHan, CutsAsJiebaDoesWithItsList) {
  const std::filesystem::path dict = TAVRO_JIEBA_DICT;
  const auto text = read_data_file(dict.parent_path(), dict.filename().string(), kDataFileMaxBytes);
  ASSERT_TRUE(text) << text.error().message;
  const FrequencyTable frequencies = frequency_table_load(*text);
  // A floor rather than an exact count, enough to notice a list that loaded only in part.
  EXPECT_GT(frequencies.words.size(), 300000u);
  const struct {
    const char* run;
    Words cut;
  } cases[] = {
      {"我们在北京大学读书", {"我们", "在", "北京大学", "读书"}},
      {"他来到了网易杭研大厦", {"他", "来到", "了", "网易", "杭", "研", "大厦"}},
      {"小明硕士毕业于中国科学院计算所后在日本京都大学深造",
       {"小", "明", "硕士", "毕业", "于", "中国科学院", "计算所", "后", "在", "日本京都大学", "深造"}},
      {"研究生命的起源", {"研究", "生命", "的", "起源"}},
      {"结婚的和尚未结婚的", {"结婚", "的", "和", "尚未", "结婚", "的"}},
  };
  for (const auto& c : cases) {
    // The empty phrase table leaves the frequency list as the only source of longer words. The run
    // 和尚未 also contains 和尚, so a longest match from the left would cut it wrongly; scoring the
    // whole route gives 和 and 尚未.
    EXPECT_EQ(segment_han(c.run, frequencies, PhraseTable{}), c.cut) << c.run;
  }
}

}  // namespace
}  // namespace tavro::speech
