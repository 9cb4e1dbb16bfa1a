#include "speech/g2p/ja/join_items.h"

#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

ReadingItem join_items_kana(const char* reading) { return {reading, ReadingKind::Kana, reading}; }
ReadingItem join_items_mark(const char* text) { return {text, ReadingKind::Punctuation, text}; }
ReadingItem latin(const char* word) { return {word, ReadingKind::Latin, word}; }
ReadingItem pause() { return {"・", ReadingKind::Pause, ""}; }

TEST(JoinReadingItems, SpacesWordsAndBindsTheGlottalStop) {
  const KanaTables tables = kana_tables_new();
  const struct {
    std::vector<ReadingItem> items;
    const char* phonemes;
  } cases[] = {
      {{}, ""},
      {{join_items_kana("きょー"), join_items_kana("わ"), join_items_mark(","), join_items_kana("てんき"),
        join_items_mark(".")},
       "kʲoː βa, teŋkʲi."},
      {{join_items_kana("いっ"), join_items_kana("ぷん")}, "iʔpɯɴ"},
      {{join_items_kana("あっ"), join_items_mark("!")}, "aʔ!"},
      {{join_items_kana("あっ"), join_items_mark("“"), join_items_kana("え")}, "aʔ “e"},
      {{join_items_kana("あ"), join_items_mark(","), join_items_kana("っ")}, "a, ʔ"},
      {{join_items_kana("あ"), join_items_kana("っ"), join_items_kana("か")}, "aʔka"},
      {{join_items_mark("“"), join_items_kana("てんき"), join_items_mark("”"), join_items_kana("です")},
       "“teŋkʲi” desɨ"},
      {{join_items_kana("あ"), join_items_mark("—"), join_items_kana("い"), join_items_mark("…")}, "a — i …"},
      {{join_items_kana("あ"), pause(), join_items_kana("い")}, "a i"},
      {{pause(), join_items_kana("あ"), pause()}, "a"},
      {{join_items_kana(""), join_items_kana("ひとり")}, "çitoɾʲi"},  // the number that counter_adjust silenced
      {{latin("hello"), join_items_kana("さん")}, "hello saɴ"},
      {{join_items_kana("あ"), join_items_mark(":"), join_items_kana("い"), join_items_mark(";")}, "a: i;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(join_reading_items(tables, c.items), c.phonemes) << c.phonemes;
  }
}

}  // namespace
}  // namespace tavro::speech
