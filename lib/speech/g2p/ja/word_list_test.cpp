/*
 * Covers loading and merging apart. The first test checks trimming, blank lines and the recorded
 * length; the second runs several item lists against one small word list and compares surface,
 * kind and reading of every item in the result.
 */
#include "speech/g2p/ja/word_list.h"

#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

using WordListItems = std::vector<ReadingItem>;

ReadingItem word_list_kana(const char* surface, const char* reading) { return {surface, ReadingKind::Kana, reading}; }

TEST(WordListLoad, TrimsLinesAndSkipsBlankOnes) {
  const WordList words = word_list_load("今日は\r\n  \n 明日 \n\n東京都\n");
  EXPECT_EQ(words.entries, (base::TextSet{"今日は", "明日", "東京都"}));
  // The length is in bytes and taken after trimming: 今日は is nine bytes in UTF-8, without its
  // carriage return.
  EXPECT_EQ(words.longest_bytes, std::string_view("今日は").size());
  EXPECT_TRUE(word_list_load("").entries.empty());
}

TEST(MergeWordList, JoinsTheLongestEntryFirst) {
  // ABC is an entry so that the Latin case stays unjoined because of the item kind, not for want
  // of a matching word. 東京 stands beside 東京都 so that the longer join has a shorter rival to beat.
  const WordList words = word_list_load("今日は\nABC\n東京\n東京都\n");
  const WordListItems kyou_wa{word_list_kana("今日", "きょー"), word_list_kana("は", "わ")};
  const struct {
    const char* name;
    WordListItems items;
    WordListItems merged;
  } cases[] = {
      {"two items make an entry", kyou_wa, {word_list_kana("今日は", "きょーわ")}},
      {"three beat two",
       {word_list_kana("東", "とー"), word_list_kana("京", "きょー"), word_list_kana("都", "と")},
       {word_list_kana("東京都", "とーきょーと")}},
      {"after a join the scan goes on",
       {word_list_kana("東", "とー"), word_list_kana("京", "きょー"), word_list_kana("今日", "きょー"),
        word_list_kana("は", "わ")},
       {word_list_kana("東京", "とーきょー"), word_list_kana("今日は", "きょーわ")}},
      {"only consecutive kana items",
       {word_list_kana("今日", "きょー"), {"、", ReadingKind::Punctuation, ","}, word_list_kana("は", "わ")},
       {word_list_kana("今日", "きょー"), {"、", ReadingKind::Punctuation, ","}, word_list_kana("は", "わ")}},
      {"a Latin item joins nothing",
       {{"A", ReadingKind::Latin, "a"}, {"BC", ReadingKind::Latin, "bc"}},
       {{"A", ReadingKind::Latin, "a"}, {"BC", ReadingKind::Latin, "bc"}}},
      {"one item alone is no join", {word_list_kana("東京", "とーきょー")}, {word_list_kana("東京", "とーきょー")}},
      {"no entry",
       {word_list_kana("明日", "あした"), word_list_kana("は", "わ")},
       {word_list_kana("明日", "あした"), word_list_kana("は", "わ")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(merge_word_list(c.items, words), c.merged) << c.name;
  }
  // With no entries the longest length is 0, so the first surface already passes the bound and no
  // join is tried.
  EXPECT_EQ(merge_word_list(kyou_wa, word_list_load("")), kyou_wa);
}

}  // namespace
}  // namespace tavro::speech
