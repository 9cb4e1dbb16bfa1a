#include "speech/g2p/zh/tables.h"

#include <limits>

#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

PinyinSyllable syllable(const char* pinyin) { return *pinyin_parse(pinyin); }

TEST(CharacterTableLoad, TakesTheFirstReadingOfEachFittingLine) {
  const CharacterTable table = character_table_load(
      "# kMandarin\n"
      "U+4E2D: zhōng,zhòng  # 中\r\n"
      "U+4E2D: zhòng\n"   // the first line for a character wins
      "U+56FD:  ,guó\n"   // empty pieces are passed over
      "u+5927: dà\n"      // not "U+"
      "U+D800: a\n"       // a surrogate
      "U+110000: a\n"     // above U+10FFFF
      "U+100000000: a\n"  // more than 32 bits
      "U+4g00: a\n"       // not hexadecimal
      "U+: a\n"
      "U+4e00 yī\n"        // no colon
      "U+4E09: Sān,sān\n"  // the first piece pinyin_parse accepts
      "U+4E8C: er4\n"      // none accepted: nothing
      "  U+4e8c  : èr\n"   // trimmed; either case of hexadecimal
      "U+4E94:wǔ#five\n"
      "\n");
  EXPECT_EQ(table, (CharacterTable{{U'中', syllable("zhōng")},
                                   {U'国', syllable("guó")},
                                   {U'三', syllable("sān")},
                                   {U'二', syllable("èr")},
                                   {U'五', syllable("wǔ")}}));
}

TEST(CharacterTableFix, LaysTheFixedReadingsOver) {
  CharacterTable table = character_table_load("U+957F: zhǎng\nU+4E2D: zhōng\n");
  character_table_fix(table);
  EXPECT_EQ(table.at(U'长'), (PinyinSyllable{"chang", 2}));
  EXPECT_EQ(table.at(U'啊'), (PinyinSyllable{"a", 5}));
  EXPECT_EQ(table.at(U'得'), (PinyinSyllable{"de", 5}));
  EXPECT_EQ(table.at(U'地'), (PinyinSyllable{"di", 4}));
  EXPECT_EQ(table.at(U'中'), (PinyinSyllable{"zhong", 1}));
}

TEST(PhraseTableLoad, KeepsPhrasesWithASyllablePerCharacter) {
  const PhraseTable table = phrase_table_load(
      "中国: zhōng guó # China\r\n"
      "中国: zhòng guó\n"  // the first line for a phrase wins
      " 一一对应 :\tyī yī duì yìng\n"
      "长大: zhǎng X dà\n"  // a rejected piece is dropped, and then the count fits
      "你好: nǐ\n"          // too few syllables
      "好: hǎo\n"           // one character is no phrase
      "没有冒号 méi yǒu\n"
      "#: a b\n");
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table.at("中国"), (std::vector{syllable("zhōng"), syllable("guó")}));
  EXPECT_EQ(table.at("一一对应").size(), 4u);
  EXPECT_EQ(table.at("长大"), (std::vector{syllable("zhǎng"), syllable("dà")}));
}

TEST(FrequencyTableLoad, SumsFrequenciesAndSkipsBadLines) {
  const FrequencyTable table = frequency_table_load(
      "中国 100 ns\r\n"
      "中国 20\n"       // listed twice: the sum
      "北京\t+7  ns\n"  // a leading + is accepted
      "零 0 m\n"
      "坏 + n\n"  // a sign alone
      "坏 -3 n\n"
      "坏 3a n\n"
      "坏 18446744073709551616 n\n"  // more than 64 bits
      "孤\n"
      "\n");
  EXPECT_EQ(table.words, (base::TextMap<std::uint64_t>{{"中国", 120}, {"北京", 7}, {"零", 0}}));
  EXPECT_EQ(table.total, 127u);
}

TEST(FrequencyTableLoad, SumsStopAtTheLargestValue) {
  const FrequencyTable table = frequency_table_load("大 18446744073709551615\n大 5\n小 1\n");
  EXPECT_EQ(table.words.at("大"), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(table.total, std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace tavro::speech
