// Term boosting during greedy decoding: the user's terms (names, jargon) come out spelled the way they are
// written. For every term the boost knows which vocabulary pieces can spell it; at each decoding step it may
// replace the model's greedy token by a piece that starts or continues a term, when that piece's score plus a
// bonus (at most 6) beats the greedy token's score plus its own bonus. The scores themselves never change, so
// an emitted piece keeps the model's confidence.
//
//   TermBoost boost = term_boost_new(terms, vocab);   // once, when the terms are set
//   BoostProgress progress(boost);                    // once per recognized stretch
//   for (each step) {
//     std::uint32_t chosen = term_boost_choose(progress, scores, vocab.size(), greedy, blank, vocab);
//     if (chosen != blank) term_boost_advance(progress, chosen);
//   }
//
// Positions are byte offsets into a term text: one ASCII space followed by the term (trimmed of Unicode white
// space), the space matching the word-start space of the vocabulary's pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::asr {

inline constexpr std::size_t kMaxBoostTerms = 64;
inline constexpr std::size_t kMaxTermBytes = 64;  // the term text, its leading space included
inline constexpr float kMaxTermBonus = 6.0f;

// is_special_piece: a piece longer than two bytes that begins with "<", ends with ">" and holds no space
// ("<blk>", "<unk>"). Special pieces never spell terms and are never shown.
bool is_special_piece(std::string_view piece);

// TermStep: a vocabulary piece that spells a term text from a position to `end`.
struct TermStep {
  std::uint32_t token = 0;
  std::uint32_t end = 0;

  friend bool operator==(const TermStep&, const TermStep&) = default;
};

// Term: one accepted term.
struct Term {
  std::vector<std::vector<TermStep>> steps;  // per byte position: the pieces that start there, by token, end
  std::size_t len = 0;                       // byte length of the term text
};

// TermBoost: the accepted terms, in the order given, and the tokens that can begin one.
struct TermBoost {
  std::vector<Term> terms;
  std::vector<std::uint32_t> starts;      // ascending, distinct
  std::vector<std::string> starts_lower;  // the lower-cased piece of each entry of `starts`

  bool empty() const { return terms.empty(); }
};

// ActiveTerm: the pieces emitted last spell the text of term `term` up to byte `position` (< its len).
struct ActiveTerm {
  std::size_t term = 0;
  std::size_t position = 0;

  friend bool operator==(const ActiveTerm&, const ActiveTerm&) = default;
  friend auto operator<=>(const ActiveTerm&, const ActiveTerm&) = default;
};

// BoostProgress: where one stretch's decoding stands in the terms; starts with nothing active. It reads the
// boost it was made from, which must outlive it.
struct BoostProgress {
  explicit BoostProgress(const TermBoost& boost) : boost(&boost) {}

  const TermBoost* boost;
  std::vector<ActiveTerm> active;  // sorted by term, then position; no duplicates
};

// term_boost_new: the boost for `terms` over `vocab` (piece texts by token id, word starts as a leading space).
// A term is trimmed of white space and skipped when nothing is left, when 64 terms are already accepted, when
// its term text is longer than 64 bytes, or when the vocabulary's pieces (neither empty nor special) cannot
// spell the whole term text. No terms give the empty boost.
TermBoost term_boost_new(std::span<const std::string> terms, std::span<const std::string> vocab);

// term_boost_bonus: the bonus of `token` whose piece has `chars` characters after its leading white space:
// 2 + 0.5·chars when it can begin a term, 3 + 0.5·chars when it continues an active term, 0 otherwise; at most
// 6.0.
float term_boost_bonus(const BoostProgress& progress, std::uint32_t token, std::size_t chars);

// term_boost_choose: the token to emit at one step, given the first `vocab_size` raw `scores`, the greedy token
// and the blank: the blank when greedy is the blank; greedy when no term was accepted; otherwise the term start
// or continuation with the greatest score + bonus when it is strictly greater than greedy's (a start whose
// lower-cased piece is a prefix of greedy's lower-cased piece, or the other way round, is not considered).
std::uint32_t term_boost_choose(const BoostProgress& progress, std::span<const float> scores, std::size_t vocab_size,
                                std::uint32_t greedy, std::uint32_t blank, std::span<const std::string> vocab);

// term_boost_advance: follows an emitted token (any but the blank, special pieces included): the active terms
// become those the token starts or continues without completing them.
void term_boost_advance(BoostProgress& progress, std::uint32_t token);

}  // namespace tavro::asr
