// The word splitters of the negation and hedge checks, and the folded form in which two texts count as
// the same words.
//
// A letter or digit here is an ASCII letter or digit, a Unicode Alphabetic character or one of the
// categories Nd, Nl, No; white space is Unicode White_Space. The splitters return views into their
// argument: keep the text alive while using them.
//
//   std::string t = english_lower("I can’t, can you?");   // "i can't, can you?"
//   apostrophe_words(t);                                   // {"i", "can't", "can", "you"}
//   folded_alnum("Thank you!") == folded_alnum("thank-you");  // true
//
// Pure functions over UTF-8; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavro::translate {

// trimmed_words: `text` split at every white-space and every ASCII punctuation character (the apostrophe
// included), each piece trimmed of the characters at its ends that are no letters or digits; no empty
// pieces. The splitter of the Korean checks.
std::vector<std::string_view> trimmed_words(std::string_view text);

// apostrophe_words: the maximal runs of letters, digits and "'" (U+0027), in order.
std::vector<std::string_view> apostrophe_words(std::string_view text);

// alnum_words: the maximal runs of letters and digits, in order.
std::vector<std::string_view> alnum_words(std::string_view text);

// LeadingWord: the first word of a text and what follows it.
struct LeadingWord {
  std::string_view word;  // possibly empty
  std::string_view rest;  // the text after the word
};

// leading_word: skips leading white space, then takes the longest run of letters, digits and "'".
LeadingWord leading_word(std::string_view text);

// straighten_right_quote: `text` with every "’" (U+2019) replaced by "'" (U+2018 is left alone).
std::string straighten_right_quote(std::string_view text);

// english_lower: `text` lower-cased (full Unicode mapping), then straighten_right_quote: how the English
// checks read a text before splitting it.
std::string english_lower(std::string_view text);

// folded_alnum: the letters and digits of `text` in order, each lower-cased (full mapping, one character
// may give several), as one string; spaces, punctuation and symbols are dropped.
std::string folded_alnum(std::string_view text);

}  // namespace tavro::translate
