#include "speech/g2p/ja/kana_ipa.h"

#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

class KanaToIpa : public ::testing::Test {
 protected:
  const KanaTables tables_ = kana_tables_new();
};

TEST_F(KanaToIpa, TablesHoldTheirEntries) {
  EXPECT_EQ(tables_.kana.size(), kKanaIpaEntries);
  EXPECT_EQ(tables_.digraphs.size(), kDigraphIpaEntries);
  for (const char32_t rule_kana : {U'っ', U'ん', U'ー'}) EXPECT_FALSE(tables_.kana.contains(rule_kana));
  EXPECT_EQ(digraph_lookup(tables_, U'き', U'ゃ'), "kʲa");
  EXPECT_EQ(digraph_lookup(tables_, U'ゔ', U'ゅ'), "bʲɨ");
  EXPECT_EQ(digraph_lookup(tables_, U'か', U'ゃ'), std::nullopt);
}

TEST_F(KanaToIpa, ReadsByTheRulesInTheirOrder) {
  const struct {
    const char* reading;
    const char* ipa;
  } cases[] = {
      {"", ""},
      {"きょー", "kʲoː"},
      {"がっこー", "ɡaʔkoː"},
      {"ちょっと", "ʨoʔto"},
      // ん takes the place of what follows it.
      {"しんぶん", "ɕimbɯɴ"},
      {"さんか", "saŋka"},
      {"こんにちわ", "koɲɲiʨiβa"},
      {"きんよーび", "kʲiɴjoːbʲi"},
      {"ほんや", "hoɴja"},
      {"ほんだ", "honda"},
      {"あんしん", "aɴɕiɴ"},
      {"さんぽ", "sampo"},
      {"かんじ", "kaɲʥi"},
      {"てんちょー", "teɲʨoː"},  // before a digraph, by the first kana alone
      {"あんず", "anzɨ"},
      {"あんざ", "aɴʣa"},
      {"あんっ", "aɴʔ"},
      {"あんー", "aɴː"},
      {"ん", "ɴ"},
      {"っ", "ʔ"},
      // A small kana merges with the kana before it, or is silent.
      {"すぃ", "si"},
      {"ずぃ", "zi"},
      {"てゃ", "tja"},
      {"いぃ", "i"},
      {"っぁ", ""},
      {"ぁ", ""},
      {"ゃあ", "a"},
      {"ゎ", "βa"},  // not a small kana of the rules
      // Iteration marks.
      {"かゝ", "kaka"},
      {"すゞ", "sɨzɨ"},
      {"あゞ", "a"},
      {"ゝ", ""},
      {"ゞか", "ka"},
      {"か々", "ka"},
      {"か〃", "ka"},
      // The v sounds.
      {"ゔぁ", "va"},
      {"ゔょ", "bʲo"},
      {"ヷ", "va"},
      {"ゔ", "vɯ"},
      // Characters no table knows write nothing.
      {"カ", ""},
      {"a漢", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kana_to_ipa(tables_, c.reading), c.ipa) << c.reading;
  }
}

}  // namespace
}  // namespace tavro::speech
