// Token: one piece of a text cut by split_words, as the text-to-phoneme readers pass it on: a Word (a run of
// word characters, replaced by its phonemes once a reader has read it) or a Punct (a kept punctuation mark,
// which passes through reading unchanged). A split text is a std::vector<Token> in text order that owns its
// texts.
//
//   std::vector<Token> tokens = split_words("Hi, you.");  // Word "Hi", Punct ',', Word "you", Punct '.'
//   for (Token& token : tokens) {
//     if (auto* word = std::get_if<Word>(&token)) word->text = read(word->text);
//   }
#pragma once

#include <string>
#include <variant>

namespace tavro::speech {

// Word: UTF-8 text. Never empty when split_words makes it; after reading it holds the word's phonemes, which
// may hold spaces (a number read as several words) or be empty (a word no rule reads).
struct Word {
  std::string text;
  friend bool operator==(const Word&, const Word&) = default;
};

// Punct: one character of the kept-punctuation set, in its folded form (see split_words).
struct Punct {
  char32_t mark = U'\0';
  friend bool operator==(const Punct&, const Punct&) = default;
};

using Token = std::variant<Word, Punct>;

}  // namespace tavro::speech
