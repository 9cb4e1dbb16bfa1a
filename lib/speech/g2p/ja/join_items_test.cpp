#include "speech/g2p/ja/join_items.h"

#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

ReadingItem kana(const char* reading) { return {reading, ReadingKind::Kana, reading}; }
ReadingItem mark(const char* text) { return {text, ReadingKind::Punctuation, text}; }
ReadingItem latin(const char* word) { return {word, ReadingKind::Latin, word}; }
ReadingItem pause() { return {"・", ReadingKind::Pause, ""}; }

TEST(JoinReadingItems, SpacesWordsAndBindsTheGlottalStop) {
  const KanaTables tables = kana_tables_new();
  const struct {
    std::vector<ReadingItem> items;
    const char* phonemes;
  } cases[] = {
      {{}, ""},
      {{kana("きょー"), kana("わ"), mark(","), kana("てんき"), mark(".")}, "kʲoː βa, teŋkʲi."},
      {{kana("いっ"), kana("ぷん")}, "iʔpɯɴ"},
      {{kana("あっ"), mark("!")}, "aʔ!"},
      {{kana("あっ"), mark("“"), kana("え")}, "aʔ “e"},
      {{kana("あ"), mark(","), kana("っ")}, "a, ʔ"},
      {{kana("あ"), kana("っ"), kana("か")}, "aʔka"},
      {{mark("“"), kana("てんき"), mark("”"), kana("です")}, "“teŋkʲi” desɨ"},
      {{kana("あ"), mark("—"), kana("い"), mark("…")}, "a — i …"},
      {{kana("あ"), pause(), kana("い")}, "a i"},
      {{pause(), kana("あ"), pause()}, "a"},
      {{kana(""), kana("ひとり")}, "çitoɾʲi"},  // the number that counter_adjust silenced
      {{latin("hello"), kana("さん")}, "hello saɴ"},
      {{kana("あ"), mark(":"), kana("い"), mark(";")}, "a: i;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(join_reading_items(tables, c.items), c.phonemes) << c.phonemes;
  }
}

}  // namespace
}  // namespace tavro::speech
