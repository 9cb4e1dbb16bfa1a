#include "speech/g2p/ja/counters.h"

#include <gtest/gtest.h>

#include "speech/g2p/ja/numbers.h"

namespace tavro::speech {
namespace {

TEST(CounterAdjust, ChangesTheNumberAndTheCounterTogether) {
  const struct {
    const char* digits;
    const char* surface;
    const char* number;
    const char* counter;
  } cases[] = {
      {"1", "人", "", "ひとり"},
      {"2", "人", "", "ふたり"},
      {"4", "人", "よ", "にん"},
      {"7", "人", "しち", "にん"},
      {"11", "人", "じゅーいち", "にん"},
      {"1.5", "人", "いちてんご", "にん"},
      {"4", "時", "よ", "じ"},
      {"7", "時", "しち", "じ"},
      {"9", "時", "く", "じ"},
      {"9", "時間", "く", "じかん"},
      {"8", "時", "はち", "じ"},
      {"4", "月", "し", "がつ"},
      {"7", "月", "しち", "がつ"},
      {"9", "月", "く", "がつ"},
      {"4", "年", "よ", "ねん"},
      {"7", "年", "なな", "ねん"},
      {"2024", "年", "にせんにじゅーよ", "ねん"},
      {"3", "年間", "さん", "ねんかん"},
      {"1", "分", "いっ", "ぷん"},
      {"3", "分", "さん", "ぷん"},
      {"4", "分", "よん", "ぷん"},
      {"6", "分", "ろっ", "ぷん"},
      {"10", "分", "じゅっ", "ぷん"},
      {"100", "分", "ひゃっ", "ぷん"},
      {"2", "分", "に", "ふん"},
      {"5", "分間", "ご", "ふんかん"},
      {"1", "分間", "いっ", "ぷんかん"},
      {"1", "回", "いっ", "かい"},
      {"6", "回", "ろっ", "かい"},
      {"3", "回", "さん", "かい"},
      {"1", "個", "いっ", "こ"},
      {"8", "件", "はっ", "けん"},
      {"1", "階", "いっ", "かい"},
      {"3", "階", "さん", "がい"},
      {"13", "階", "じゅーさん", "がい"},
      {"2", "階", "に", "かい"},
      {"1", "歳", "いっ", "さい"},
      {"6", "歳", "ろく", "さい"},
      {"20", "歳", "にじゅっ", "さい"},
      {"100", "点", "ひゃく", "てん"},
      {"1", "週間", "いっ", "しゅーかん"},
      {"1", "日", "いち", "にち"},
      {"3", "倍", "さん", "ばい"},
      {"1000", "円", "せん", "えん"},
      {"8", "割", "はち", "わり"},
  };
  for (const auto& c : cases) {
    const auto pair = counter_adjust(c.digits, number_reading(c.digits), c.surface);
    ASSERT_TRUE(pair) << c.digits << c.surface;
    EXPECT_EQ(*pair, (CounterPair{c.number, c.counter})) << c.digits << c.surface;
  }
}

TEST(CounterAdjust, GivesNoPairForOtherWords) {
  for (const char* surface : {"本", "人々", "時々", "", "分かる"}) {
    EXPECT_EQ(counter_adjust("5", "ご", surface), std::nullopt) << surface;
  }
}

TEST(SokuonForm, TestsTheEndingsInOrder) {
  const struct {
    const char* reading;
    bool clip;
    std::optional<std::string> form;
  } cases[] = {
      {"いち", false, "いっ"},         {"はち", false, "はっ"},         {"じゅー", false, "じゅっ"},
      {"にじゅー", false, "にじゅっ"}, {"ろく", true, "ろっ"},          {"ろく", false, std::nullopt},
      {"ひゃく", true, "ひゃっ"},      {"ひゃく", false, std::nullopt}, {"さん", true, std::nullopt},
      {"", true, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sokuon_form(c.reading, c.clip), c.form) << c.reading << c.clip;
  }
}

TEST(CounterTableReading, HoldsNineteenCounters) {
  EXPECT_EQ(kCounterTable.size(), 19u);
  EXPECT_EQ(counter_table_reading("日間"), "にちかん");
  EXPECT_EQ(counter_table_reading("秒"), "びょー");
  EXPECT_EQ(counter_table_reading("日間の"), std::nullopt);  // the whole surface, exactly
  EXPECT_EQ(counter_table_reading("人"), std::nullopt);      // counter_adjust's own rows are not in the table
}

}  // namespace
}  // namespace tavro::speech
