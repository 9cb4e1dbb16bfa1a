// The last stage of the Japanese reader: the phoneme string of a text's reading items. Each kana reading
// becomes IPA (kana_to_ipa) and stands as a word of its own; punctuation sticks to the word before it, “ to
// the word after it; a pause separates nothing. The glottal stop ʔ that っ becomes binds to its neighbours
// across item borders, so that a number with its counter, いっ and ぷん, reads as one word.
//
//   join_reading_items(tables, {Kana きょー, Kana わ, Punctuation ',', Kana てんき, Punctuation '.'});
//   // "kʲoː βa, teŋkʲi."
//   join_reading_items(tables, {Kana いっ, Kana ぷん});   // "iʔpɯɴ"
#pragma once

#include <string>
#include <vector>

#include "speech/g2p/ja/kana_ipa.h"
#include "speech/g2p/ja/reading_item.h"

namespace tavro::speech {

// join_reading_items: the phoneme string of `items`: the entries (Kana: its IPA, Latin: the word, each with
// a space after; Pause: nothing; “: a space before and none after; ” . , ? ! : ;: no space before, one after;
// — and …: one after) concatenated and cut at white space, then joined with one space between pieces,
// except that none goes before a piece that begins with ʔ (unless the text so far ends with ! , . : ; ? — …
// ” or ") and none after a text that ends with ʔ (unless the piece begins with " or “). Never fails.
std::string join_reading_items(const KanaTables& tables, const std::vector<ReadingItem>& items);

}  // namespace tavro::speech
