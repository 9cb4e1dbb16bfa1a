/*
 * Checks morpheme_item against an analyser loaded from an installed IPADIC, and punctuation_item
 * by itself. The morphemes are built by hand, with their known flag and fields set by the case, so
 * the content of the dictionary matters only where an unknown word is read character by character.
 * The cases follow the order of the rules, and several fit more than one rule to show which wins.
 */
#include "speech/g2p/ja/morpheme_items.h"

#include <optional>

#include <gtest/gtest.h>

#include "speech/testing/japanese_voice_folder.h"

namespace tavro::speech {
namespace {

using MorphemeItemsFields = std::vector<std::string>;

// known: a known word with IPADIC's nine fields, the reading and pronunciation as given.
Morpheme known(const char* surface, const char* reading, const char* pronunciation) {
  // Seven fields come before the two arguments, which puts the reading at index 7 and the
  // pronunciation at index 8.
  return {surface, true, MorphemeItemsFields{"名詞", "一般", "*", "*", "*", "*", surface, reading, pronunciation}};
}
// The fields can stay empty, because morpheme_item reads them only for known words.
Morpheme unknown(const char* surface) { return {surface, false, {}}; }

// The analyser is static, so it is loaded once and shared by the tests of this suite; they use it
// without changing it.
class MorphemeItem : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto loaded = morpheme_analyser_load(testing::installed_ipadic());
    // A failed ASSERT leaves only this function, with analyser_ still empty.
    ASSERT_TRUE(loaded) << loaded.error().message;
    analyser_.emplace(std::move(*loaded));
  }
  // Releases the analyser when the suite ends instead of leaving it to the destruction of statics
  // at exit.
  static void TearDownTestSuite() { analyser_.reset(); }

  // It is optional because it can be built only from a load that succeeded.
  static std::optional<MorphemeAnalyser> analyser_;
};

// A static member that is not inline needs this one definition outside the class.
std::optional<MorphemeAnalyser> MorphemeItem::analyser_;

TEST_F(MorphemeItem, TakesTheFirstRuleThatApplies) {
  // Guards the dereference in the loop below, which would be undefined on an empty optional.
  ASSERT_TRUE(analyser_);
  // An item of nullopt means the morpheme is dropped, which differs from a Kana item with empty
  // text: 仮 with an empty pronunciation still yields an item. 東京 is marked unknown, so it is
  // expected as ひがしきょー, the readings of its two characters alone, and not as the reading of the
  // whole word.
  const struct {
    const char* name;
    Morpheme morpheme;
    std::optional<ReadingItem> item;
  } cases[] = {
      // 1. white space only
      {"blank", unknown(" \t"), ReadingItem{" \t", ReadingKind::Pause, ""}},
      // 2. one punctuation character, known or not
      {"comma", known("、", "、", "、"), ReadingItem{"、", ReadingKind::Punctuation, ","}},
      {"opening bracket", known("「", "「", "「"), ReadingItem{"「", ReadingKind::Punctuation, "“"}},
      {"closing bracket", known("』", "』", "』"), ReadingItem{"』", ReadingKind::Punctuation, "”"}},
      {"wave dash", unknown("〜"), ReadingItem{"〜", ReadingKind::Punctuation, "—"}},
      {"two dots", unknown("‥"), ReadingItem{"‥", ReadingKind::Punctuation, "…"}},
      {"full-width parenthesis", known("（", "（", "（"), ReadingItem{"（", ReadingKind::Pause, ""}},
      {"middle dot", known("・", "・", "・"), ReadingItem{"・", ReadingKind::Pause, ""}},
      {"full-width quote is no mark", unknown("＂"), std::nullopt},
      {"two marks are not one", known("。。", "*", "*"), std::nullopt},
      // 3. ASCII letters, digits and apostrophes
      {"Latin word", unknown("Hello"), ReadingItem{"Hello", ReadingKind::Latin, "hello"}},
      {"Latin with apostrophe", unknown("Don't"), ReadingItem{"Don't", ReadingKind::Latin, "don't"}},
      {"Latin with digit", unknown("A4"), ReadingItem{"A4", ReadingKind::Latin, "a4"}},
      // 4. known words: pronunciation, reading, surface
      {"pronunciation first", known("今日", "キョウ", "キョー"), ReadingItem{"今日", ReadingKind::Kana, "きょー"}},
      {"particle by its pronunciation", known("は", "ハ", "ワ"), ReadingItem{"は", ReadingKind::Kana, "わ"}},
      {"empty pronunciation settles", known("仮", "カリ", ""), ReadingItem{"仮", ReadingKind::Kana, ""}},
      {"star pronunciation: the reading", known("仮", "カリ", "*"), ReadingItem{"仮", ReadingKind::Kana, "かり"}},
      {"non-kana pronunciation: the reading", known("仮", "カリ", "ka"), ReadingItem{"仮", ReadingKind::Kana, "かり"}},
      {"stars: the kana surface", known("ほげ", "*", "*"), ReadingItem{"ほげ", ReadingKind::Kana, "ほげ"}},
      {"stars and kanji: dropped", known("漢字", "*", "*"), std::nullopt},
      {"eight fields: the reading",
       Morpheme{"仮", true, MorphemeItemsFields{"名詞", "一般", "*", "*", "*", "*", "仮", "カリ"}},
       ReadingItem{"仮", ReadingKind::Kana, "かり"}},
      {"too few fields: the surface", Morpheme{"カナ", true, MorphemeItemsFields{"名詞"}},
       ReadingItem{"カナ", ReadingKind::Kana, "かな"}},
      {"too few fields and kanji: dropped", Morpheme{"字", true, MorphemeItemsFields{"名詞"}}, std::nullopt},
      // 5. unknown kana
      {"unknown katakana", unknown("ヴァイオリン"), ReadingItem{"ヴァイオリン", ReadingKind::Kana, "ゔぁいおりん"}},
      // 6. unknown words read character by character
      {"each character alone", unknown("東京"), ReadingItem{"東京", ReadingKind::Kana, "ひがしきょー"}},
      {"kana and a character", unknown("東ノ"), ReadingItem{"東ノ", ReadingKind::Kana, "ひがしの"}},
      {"a character nothing reads: dropped", unknown("東x"), std::nullopt},
      {"a symbol: dropped", unknown("東＂"), std::nullopt},
  };
  for (const auto& c : cases) {
    // EXPECT lets the remaining cases run after a mismatch, and the name tells which one failed.
    EXPECT_EQ(morpheme_item(*analyser_, c.morpheme), c.item) << c.name;
  }
}

// This needs no fixture, as punctuation_item uses no analyser.
TEST(PunctuationItem, KnowsOnlyItsTable) {
  EXPECT_EQ(punctuation_item("？"), (ReadingItem{"？", ReadingKind::Punctuation, "?"}));
  EXPECT_EQ(punctuation_item("'"), (ReadingItem{"'", ReadingKind::Pause, ""}));
  // Both marks of “” are in the table, yet together they are two characters and so match nothing.
  for (const char* other : {"", "＇", "&", "a", "!!", "“”"}) EXPECT_EQ(punctuation_item(other), std::nullopt) << other;
}

}  // namespace
}  // namespace tavro::speech
