// The items of the morphemes of a text run: what each morpheme gives the Japanese reader, by the first of
// these rules that applies.
//   1. Its surface is white space only: a Pause.
//   2. Its surface is one character of the punctuation table (punctuation_item below): that item.
//   3. Its surface holds only ASCII letters, digits and apostrophes: a Latin item, lower-cased.
//   4. A known word: its pronunciation (field 8), else its reading (field 7), else its surface, the first
//      that is empty or all kana; a Kana item of its hiragana when that text is all kana, else nothing.
//   5. An unknown word of kana only: a Kana item of its hiragana.
//   6. Any other unknown word, character by character: a kana gives its hiragana, any other character the
//      pronunciation of the known word the analyser makes of it alone; the whole morpheme gives nothing when
//      one character has none.
//
//   morpheme_item(analyser, {"今日", true, {..., "今日", "キョウ", "キョー"}});   // Kana "きょー"
//   morpheme_item(analyser, {"「", true, {...}});                                // Punctuation "“"
#pragma once

#include <optional>
#include <string_view>

#include "speech/g2p/ja/analyser.h"
#include "speech/g2p/ja/reading_item.h"

namespace tavro::speech {

// punctuation_item: the item of a surface that is one character of the table, or nothing:
//   ! ！ → !   , 、 ， → ,   . 。 ． → .   : ： → :   ; ； → ;   ? ？ → ?   – — 〜 ～ → —
//   “ « 〈 《 「 『 【 → “   ” » 〉 》 」 』 】 → ”   ‥ … → …   " ' ( ) （ ） ・ → a Pause
std::optional<ReadingItem> punctuation_item(std::string_view surface);

// morpheme_item: the item of `morpheme` by the rules above, or nothing (the morpheme is not spoken).
// `analyser` cuts the characters of rule 6.
std::optional<ReadingItem> morpheme_item(const MorphemeAnalyser& analyser, const Morpheme& morpheme);

}  // namespace tavro::speech
