// Korean content words: a small rule-based morphology that takes one particle, one verb or sentence
// ending and one light-verb suffix off a word, drops plurals, discourse words and one-syllable stems, and
// gives each remaining word match forms, so that a noun of a model's answer is found in its source lines
// whatever particle it carries there. A word that negates becomes negation_form.
//
//   content_words_ko("예산이 늘었다");  // {예산이: forms of 예산, 예산이, 예산여}; 늘었다 leaves the stem 늘
//
// Pure functions over UTF-8; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "translate/text/content_words.h"

namespace tavro::translate {

// content_words_ko: korean_content_word of every run of split_words that gives one, in text order.
std::vector<ContentWord> content_words_ko(std::string_view text);

// korean_content_word: a run of Hangul syllables analysed as above (none for stop words such as 회의 and
// for stems of one syllable); any other run goes to latin_content_word.
std::optional<ContentWord> korean_content_word(std::string_view run);

// drop_final_consonant: the folded stem with the final consonant of its last syllable taken off (예산을 ->
// the jamo of 예산으); none when the last character is no Hangul syllable with a final consonant.
std::optional<std::string> drop_final_consonant(std::string_view stem);

// vowel_variant: a folded form of at least four code points with its last vowel jamo swapped for its
// contracted or uncontracted partner (ᅵ<->ᅧ, ᅩ<->ᅪ, ᅬ<->ᅫ, ᅮ<->ᅯ, ᅳ->ᅥ); none for other endings.
std::optional<std::string> vowel_variant(std::string_view form);

// strip_giving_ending: `word` without the first giving or asking ending (달라고, 줘, 주시, 드려 ...) it ends
// with, the word being longer than the ending; none when no ending fits. A view of `word`.
std::optional<std::string_view> strip_giving_ending(std::string_view word);

}  // namespace tavro::translate
