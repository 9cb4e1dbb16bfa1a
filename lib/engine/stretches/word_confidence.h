// Word confidence: the questions the session loop asks of a recognizer's word pieces before it cuts a stretch
// there: how many words are unsure, whether the text is mostly unsure or unusable, and whether a cut at some
// time separates a doubtful part of the stretch from a sound one.
//
// Pieces are asr::TimedWord: a piece whose text begins with a space starts a word (the first piece always
// does); its confidence is a log-probability, absent when the recognizer gives none. A piece is unsure at a
// threshold t when it has a confidence below t (NaN never is).
//
//   if (token_split_at(words, cut_seconds, length_seconds).split) cut_here();
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <span>

#include "asr/recognizer.h"

namespace tavro::engine {

// WordDoubt: words counted (those with a scored piece holding a letter or digit) and those among them whose
// lowest such score lies below the threshold.
struct WordDoubt {
  std::size_t words = 0;
  std::size_t unsure = 0;
  friend bool operator==(const WordDoubt&, const WordDoubt&) = default;
};

// unsure_word_count: the words of `pieces` as WordDoubt counts them at `threshold`.
WordDoubt unsure_word_count(std::span<const asr::TimedWord> pieces, float threshold);

// letter_word_count: the words that hold a letter or digit, scored or not.
std::size_t letter_word_count(std::span<const asr::TimedWord> pieces);

// mostly_unsure_tokens: at least 3 scored pieces and at least a third of them unsure at -0.5.
bool mostly_unsure_tokens(std::span<const asr::TimedWord> pieces);

// mostly_unsure_words: at least 3 counted words and at least a third of them unsure at `threshold`.
bool mostly_unsure_words(std::span<const asr::TimedWord> pieces, float threshold);

// mostly_unsure_any: mostly_unsure_tokens, or mostly_unsure_words at -0.5.
bool mostly_unsure_any(std::span<const asr::TimedWord> pieces);

// tokens_unusable: no pieces, mostly unsure pieces, or no piece with a letter or digit.
bool tokens_unusable(std::span<const asr::TimedWord> pieces);

// TokenSplit: the pieces before the cut time (the head), and whether the cut separates a bad part from a
// good one.
struct TokenSplit {
  std::size_t index = 0;
  bool split = false;
  friend bool operator==(const TokenSplit&, const TokenSplit&) = default;
};

// token_split_at: cuts `pieces` (in time order) at `cut` seconds of a stretch of `end` seconds: the head is
// the pieces that start before `cut`, the tail the rest. A part is bad when it is unusable (an empty part
// is), has fewer words than it lasts seconds (the head lasts `cut`, the tail `end` - `cut`), or is mostly
// unsure. `split` is true exactly when one part is bad and the other is not.
TokenSplit token_split_at(std::span<const asr::TimedWord> pieces, float cut, float end);

}  // namespace tavro::engine
