// word_phonemes: how the English reader reads one word, taking the first way that works:
//   1. a word that begins with "$" or a digit is written out (number_reading) and those words are read;
//   2. a word with a digit elsewhere is read with its digits apart ("mp3" as "mp" and "3");
//   3. the dictionaries (lexicon_lookup);
//   4. a stem the dictionaries hold with a regular ending (suffix_phonemes);
//   5. fewer than six ASCII capitals, spelled ("FBI");
//   6. a compound of two words of at least three characters each, the left one held by the dictionaries
//      and the right one held or read by its ending, the longest left part first ("lunchbox"); the right
//      part's primary stresses become secondary;
//   7. a single character, spelled;
//   8. the letter rules.
//
//   word_phonemes(map, "cats");   // with "cat" held as "kˈæt": "kˈæts"
#pragma once

#include <string>
#include <string_view>

#include "speech/g2p/en/pronunciation_map.h"

namespace tavro::speech {

// word_phonemes: the reading of `word`; "" when no way reads it (a word of letters the rules do not know),
// several words one space apart when it is a number (words read as nothing leave no space). A text with
// spaces is read as its words, as words_phonemes does. Never fails, and linear in the word's length: a
// number whose suffix is a number again ("$5$5$5") is read in a loop, not by recursion.
std::string word_phonemes(const PronunciationMap& map, std::string_view word);

// words_phonemes: the readings of the words of `text`, cut at every space (U+0020) with empty pieces
// dropped, joined by one space; words whose reading is empty are left out with their space.
std::string words_phonemes(const PronunciationMap& map, std::string_view text);

// compound_phonemes: the reading of step 6 of word_phonemes for the lower-cased `word`, or "" when no cut
// reads.
std::string compound_phonemes(const PronunciationMap& map, std::string_view word);

}  // namespace tavro::speech
