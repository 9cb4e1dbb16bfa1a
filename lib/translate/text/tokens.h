// Glossary tokens: the words of a text as the glossary matcher, the glossary reader and the term finder see
// them, each marked with whether it opens a sentence and whether a clause break stands before it.
//
// A token is a run of word characters (ASCII letters and digits, Unicode Alphabetic, or Nd/Nl/No) that may
// hold joiners ("#&'+-./_" and U+2019) inside; joiners at its ends are trimmed. Scripts written without
// spaces are not cut further: "我们讨论GPU。" is one token.
//
//   for (const auto& token : tavro::translate::text_tokens("We ship. R&D said no")) {
//     // "We" (sentence start), "ship", "R&D" (sentence start), "said", "no"
//   }
//
// Pure functions over UTF-8 (invalid bytes read as U+FFFD, which is no word character); any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavro::translate {

// TextToken: one word of a text.
struct TextToken {
  std::string text;             // the word as written, joiners trimmed from both ends
  std::string lower;            // `text` in lower case (full Unicode mapping)
  bool sentence_start = false;  // the first token, or a line feed, "!", "." or "?" lies in the gap before it
  bool after_break = false;     // the gap before it holds one of ( ) , : ; [ ] | " - / – —
};

// text_tokens: the tokens of `text` in text order; empty for a text without word characters. The gap
// before a token runs from the end of the previous token (after trimming, so trimmed joiners belong to it)
// to the token's first character; for the first token it is the text before it.
std::vector<TextToken> text_tokens(std::string_view text);

}  // namespace tavro::translate
