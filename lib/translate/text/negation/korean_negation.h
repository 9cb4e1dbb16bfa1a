// The Korean negation counter as a word-by-word machine, so that the en-ko pair check can ask how a run of
// words counts without counting every run from the start again.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "translate/text/negation/negation.h"

namespace tavro::translate::internal {

using Words = std::span<const std::string_view>;

// KoreanLexical: a lexical negation built on 없 (변함없이, 문제는 없다): the word that holds the stem and
// the stem's length in syllables (the stem is the first 3 x syllables bytes of that word).
struct KoreanLexical {
  std::size_t word = 0;
  unsigned syllables = 0;
};

// korean_lexical_negation: the lexical negation that word `i` of `words` completes, if any.
std::optional<KoreanLexical> korean_lexical_negation(Words words, std::size_t i);

// What one word brings to the count.
enum class KoreanWord {
  Plain,     // nothing
  Lexical,   // a lexical negation: implied
  Shortage,  // 부족, 모자라-: implied
  Negation,  // an explicit negation, unless an "only" (X밖에) before it takes it
  Only,      // X밖에: the next negation of the clause belongs to "only", not to the sentence
};

// korean_word: what word `i` brings when `words` is the whole run being counted.
KoreanWord korean_word(Words words, std::size_t i);

// ends_korean_clause: word `i` ends with a connective ending (-지만, -는데, -은데, -면서, -며, -고; not -고
// before 싶, 있, 계 as in 하고 싶다), so a clause ends after it.
bool ends_korean_clause(Words words, std::size_t i);

// KoreanCount: the running count. An "only" takes the next negation of its own clause and no later one.
struct KoreanCount {
  NegationCount count;
  bool only = false;

  void add(KoreanWord word, bool clause_ends_after);
};

// korean_count: the count of `words`; `clause_ends` (empty, or one flag per word) marks the words after
// which punctuation ends a clause. Connective endings end clauses too.
NegationCount korean_count(Words words, const std::vector<bool>& clause_ends = {});

// korean_window_adds_negation: negation_count_ko of words a..i joined by single spaces has more explicit
// negations than that of words a..i-1 (word i brings a negation into the run).
bool korean_window_adds_negation(Words words, std::size_t a, std::size_t i);

// KoreanWindows: answers, for many starting words a of one clause, the first word j >= a that brings a
// negation into the run a..j (korean_window_adds_negation), walking no further than the first word that
// ends a clause. Linear in the clause however many starts are asked.
class KoreanWindows {
 public:
  explicit KoreanWindows(Words words);

  // first_negation: that first j, or none when the walk from `a` stops or runs out of words.
  std::optional<std::size_t> first_negation(std::size_t a) const;

 private:
  Words words_;
  std::vector<bool> stops_;
  // after_[f][j]: the answer of a walk that reaches word j, at least two words after its start, with the
  // "only" flag f (runs that long count word j as the whole clause does).
  std::vector<std::optional<std::size_t>> after_[2];
};

}  // namespace tavro::translate::internal
