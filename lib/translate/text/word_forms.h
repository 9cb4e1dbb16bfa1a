// Word forms of the glossary: the English forms that count as the same word, the Korean stems a word has
// once its particles are taken off, and two word-shape tests.
//
//   word_variants("companies");   // {"companies", "company", "compani", "companie"}
//   particle_stems("회의에서는");  // {"회의", "회의에서"}
//   is_acronym("GPU");            // true; is_name_word("O'Brien") is true too
//
// Pure functions over UTF-8; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavro::translate {

// word_variants: `word` (normally lower case) first, then its other English forms without duplicates:
// the possessive taken off ("'s", "’s"), "-ies" -> "-y", "-es" and "-s" taken off, "-ied" -> "-y", and for
// "-ed" and "-ing" the stem, the stem + "e" and the stem with a doubled last consonant undone. A further
// form needs more than two characters. Suffix tests are on bytes.
std::vector<std::string> word_variants(std::string_view word);

// particle_stems: the Korean stems of `word` (never the word itself): one of 49 particles and endings
// taken off, then once more from each stem found, keeping stems of at least two characters in the order
// found. Empty when the word holds no Hangul (syllables U+AC00..U+D7A3, compatibility jamo U+3131..U+318E).
std::vector<std::string> particle_stems(std::string_view word);

// is_acronym: at least two word characters, at least one letter and no lower-case letter ("GPU", "R2D2",
// "Q3"; not "A", "42" or "GPUs").
bool is_acronym(std::string_view word);

// is_name_word: an upper-case first letter, at least one lower-case letter, and nothing but letters,
// hyphens and apostrophes ("Kim", "O'Brien", "Jean-Luc"; not "Minsu Kim", "IBM" or "kim").
bool is_name_word(std::string_view word);

}  // namespace tavro::translate
