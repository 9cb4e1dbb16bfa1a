// split_words: cuts a text into words and kept punctuation, the first step of every reader that reads word
// by word (English, Spanish, and the runs of Mandarin text that are not Han).
//
//   split_words("Don’t stop, 3.5%!");
//   // Word "Don't", Word "stop", Punct ',', Word "3.5%", Punct '!'
//
// A word is a run of word characters: ASCII letters and digits, characters with the Unicode Alphabetic
// property (ideographs, kana and hangul too, so unspaced Chinese is one word) and characters of a Unicode
// Number category. A typographic apostrophe U+2019 is read as ' first. Five characters join a word only in
// one context each, so that a number stays whole with its $, % and inner separators and a contraction with
// its apostrophe:
//   $      before an ASCII digit             %      after an ASCII digit
//   '      between two alphabetic characters  , .    between two ASCII digits
// Every other character ends the word. The kept punctuation becomes a Punct, folded to the mark the voice
// knows (kKeptPunctuation below); everything else (spaces, hyphens, slashes, other quotes and symbols, and
// the five characters outside their context) is dropped and only separates words. Case, accents and
// composition are left to the readers. Pure; never fails; linear in the text.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "speech/g2p/token.h"

namespace tavro::speech {

// KeptMark: a punctuation character that split_words keeps, and the mark it is kept as.
struct KeptMark {
  char32_t written;
  char32_t kept;
};

inline constexpr std::array<KeptMark, 19> kKeptPunctuation{{
    {U'!', U'!'},           {U'"', U'"'}, {U'(', U'('}, {U')', U')'}, {U',', U','},
    {U'.', U'.'},           {U':', U':'}, {U';', U';'}, {U'?', U'?'}, {U'\u2014', U'\u2014'},  // em dash
    {U'\u201C', U'\u201C'},  // left double quotation mark
    {U'\u201D', U'\u201D'},  // right double quotation mark
    {U'\u2026', U'\u2026'},  // horizontal ellipsis
    {U'\u2013', U'\u2014'},  // en dash, as an em dash
    {U'\u3001', U','},       // ideographic comma
    {U'\uFF0C', U','},       // full-width comma
    {U'\u3002', U'.'},       // ideographic full stop
    {U'\uFF01', U'!'},       // full-width exclamation mark
    {U'\uFF1F', U'?'},       // full-width question mark
}};

// split_words: the tokens of `text` in order (any bytes: invalid UTF-8 reads as U+FFFD, which is dropped).
// No Word is empty; a text of separators only gives no token.
std::vector<Token> split_words(std::string_view text);

}  // namespace tavro::speech
