// Word tools: cutting a text into word runs by script, into lower-cased words, and folding a text into the
// form in which words of different texts are compared (lower case, Hangul written as conjoining jamo).
//
//   split_words("API를 3월에");       // {"API", "를", "3", "월에"}
//   lower_words("Don't 3D-print it");  // {"don", "t", "3d", "print", "it"}
//   match_fold("예산");                // "예산": jamo, so that 예산 is found in 예산이
//
// Pure functions over UTF-8 (invalid bytes read as U+FFFD); any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavro::translate {

// split_words: the runs of `text` by class, in order: Hangul syllables; letters (ASCII letters, Alphabetic
// characters from U+00AA up, and an apostrophe while the run is a letters run: "don't" stays whole); ASCII
// digits. Every other character (white space, punctuation, symbols, other digits) separates runs and is
// dropped; a change of class starts a new run.
std::vector<std::string> split_words(std::string_view text);

// lower_words: `text` split at every character that is no letter or digit (ASCII letters and digits,
// Alphabetic from U+00AA up, numeric from U+00B2 up), each piece lower-cased as a whole (full mapping,
// final sigma included); no empty pieces.
std::vector<std::string> lower_words(std::string_view text);

// match_fold: every character replaced by its full lower-case mapping (character by character), and every
// precomposed Hangul syllable written as its conjoining jamo (initial, vowel, final when it has one).
std::string match_fold(std::string_view text);

}  // namespace tavro::translate
