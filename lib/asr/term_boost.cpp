/*
 * Turns the user's terms into tables of the vocabulary pieces that can spell them, then uses those
 * tables to steer greedy decoding. Building happens once: the vocabulary is indexed by piece text,
 * each term is matched at each character position, and the tokens that can begin a term are
 * gathered in a sorted list. Per decoding step, the choice compares the greedy token with term
 * starts and with continuations of the active terms, all scored with the same bonus function. The
 * emitted token must then be passed to the advance function, because the active list it rebuilds
 * is what the next choice reads.
 */
#include "asr/term_boost.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::asr {
namespace {

// With the cap of 6, a start stops gaining at 8 characters (2 + 4) and a continuation at 6 (3 +
// 3).
constexpr float kStartBonus = 2.0f;
constexpr float kContinueBonus = 3.0f;
constexpr float kBonusPerChar = 0.5f;

// The byte offsets of `text` where a character begins, and its end.
std::vector<bool> char_boundaries(std::string_view text) {
  // One entry more than the text has bytes, so that a piece ending exactly at the end of the text
  // can be looked up too.
  std::vector<bool> boundary(text.size() + 1, false);
  for (std::size_t at = 0; at < text.size();) {
    boundary[at] = true;
    at += base::next_code_point(text, at).size;
  }
  boundary[text.size()] = true;
  return boundary;
}

// The leading white space is not counted: " Ko" has 2 characters. A token outside the vocabulary
// counts as 0.
std::size_t piece_chars(std::span<const std::string> vocab, std::uint32_t token) {
  if (token >= vocab.size()) return 0;
  return base::code_point_count(base::trim_white_space_start(vocab[token]));
}

// The keys are views into the vocabulary's strings, so the index must not outlive them. One text
// maps to a list because several token ids may share it.
struct PieceIndex {
  std::unordered_map<std::string_view, std::vector<std::uint32_t>> ids;
  std::size_t max_len = 0;
};

PieceIndex index_pieces(std::span<const std::string> vocab) {
  PieceIndex index;
  for (std::size_t id = 0; id < vocab.size(); ++id) {
    const std::string& piece = vocab[id];
    if (piece.empty() || is_special_piece(piece)) continue;
    index.ids[piece].push_back(static_cast<std::uint32_t>(id));
    index.max_len = std::max(index.max_len, piece.size());
  }
  return index;
}

// spell: the steps of a term text, or nothing when the pieces cannot spell all of it.
std::optional<Term> spell(const std::string& text, const PieceIndex& index) {
  const auto boundary = char_boundaries(text);
  Term term;
  term.len = text.size();
  term.steps.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Positions inside a multi-byte character keep an empty step list.
    if (!boundary[i]) continue;
    auto& steps = term.steps[i];
    // No piece is longer than max_len, so longer substrings need no lookup.
    for (std::size_t l = 1; l <= std::min(index.max_len, text.size() - i); ++l) {
      if (!boundary[i + l]) continue;
      const auto found = index.ids.find(std::string_view(text).substr(i, l));
      if (found == index.ids.end()) continue;
      for (const std::uint32_t id : found->second) steps.push_back({id, static_cast<std::uint32_t>(i + l)});
    }
    // Matches were found by growing length, not by token id, so they are put in order here.
    std::sort(steps.begin(), steps.end(), [](const TermStep& a, const TermStep& b) {
      return a.token != b.token ? a.token < b.token : a.end < b.end;
    });
  }
  // Marks the positions that pieces can reach from the start. Each step ends after the position it
  // begins at, so one pass from left to right is enough. For " Kotlin", " Ko" reaches 3, "t"
  // reaches 4 and "lin" reaches 7, the end.
  std::vector<bool> reached(text.size() + 1, false);
  reached[0] = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!reached[i]) continue;
    for (const auto& step : term.steps[i]) reached[step.end] = true;
  }
  // Only the term as a whole is rejected; steps that lead to a dead end stay in an accepted term.
  if (!reached[text.size()]) return std::nullopt;
  return term;
}

bool is_start(const TermBoost& boost, std::uint32_t token) {
  // Needs `starts` in ascending order, which term_boost_new establishes.
  return std::binary_search(boost.starts.begin(), boost.starts.end(), token);
}

bool either_prefix(std::string_view a, std::string_view b) { return a.starts_with(b) || b.starts_with(a); }

}  // namespace

bool is_special_piece(std::string_view piece) {
  return piece.size() > 2 && piece.front() == '<' && piece.back() == '>' && piece.find(' ') == std::string_view::npos;
}

TermBoost term_boost_new(std::span<const std::string> terms, std::span<const std::string> vocab) {
  TermBoost boost;
  if (terms.empty()) return boost;
  const PieceIndex index = index_pieces(vocab);
  for (const auto& given : terms) {
    const std::string_view trimmed = base::trim_white_space(given);
    if (trimmed.empty() || boost.terms.size() >= kMaxBoostTerms) continue;
    // The added space makes the first step match word-start pieces only.
    const std::string text = " " + std::string(trimmed);
    if (text.size() > kMaxTermBytes) continue;
    // Repeated terms are not merged: each copy takes one of the 64 places.
    if (auto term = spell(text, index)) boost.terms.push_back(std::move(*term));
  }
  for (const auto& term : boost.terms) {
    for (const auto& step : term.steps[0]) boost.starts.push_back(step.token);
  }
  std::sort(boost.starts.begin(), boost.starts.end());
  boost.starts.erase(std::unique(boost.starts.begin(), boost.starts.end()), boost.starts.end());
  boost.starts_lower.reserve(boost.starts.size());
  // Kept parallel to `starts`: entry k here belongs to token k there, which term_boost_choose
  // relies on.
  for (const std::uint32_t token : boost.starts) boost.starts_lower.push_back(base::to_lower(vocab[token]));
  return boost;
}

float term_boost_bonus(const BoostProgress& progress, std::uint32_t token, std::size_t chars) {
  const TermBoost& boost = *progress.boost;
  const float length_bonus = kBonusPerChar * static_cast<float>(chars);
  float bonus = is_start(boost, token) ? kStartBonus + length_bonus : 0.0f;
  for (const auto& active : progress.active) {
    for (const auto& step : boost.terms[active.term].steps[active.position]) {
      if (step.token == token) {
        // A token that both starts one term and continues another gets the greater bonus, not the
        // sum.
        bonus = std::max(bonus, kContinueBonus + length_bonus);
        break;
      }
    }
  }
  return std::min(bonus, kMaxTermBonus);
}

std::uint32_t term_boost_choose(const BoostProgress& progress, std::span<const float> scores, std::size_t vocab_size,
                                std::uint32_t greedy, std::uint32_t blank, std::span<const std::string> vocab) {
  if (greedy == blank) return blank;
  const TermBoost& boost = *progress.boost;
  if (boost.empty()) return greedy;
  // The smallest of the three sizes bounds each index into the scores and the vocabulary below.
  const std::size_t v = std::min({vocab_size, scores.size(), vocab.size()});
  if (greedy >= v) return greedy;

  auto total = [&](std::uint32_t token) {
    // The greedy token gets its bonus as well, so a greedy piece that already follows a term is
    // not at a disadvantage.
    return scores[token] + term_boost_bonus(progress, token, piece_chars(vocab, token));
  };
  std::uint32_t best = greedy;
  float best_score = total(greedy);
  auto consider = [&](std::uint32_t token) {
    if (token >= v || token == blank || token == best) return;
    const float score = total(token);
    if (score > best_score) {
      best = token;
      best_score = score;
    }
  };

  const std::string greedy_lower = base::to_lower(vocab[greedy]);
  for (std::size_t k = 0; k < boost.starts.size(); ++k) {
    // Leaves alone a word the model already spells similarly: with greedy " kot", the start " Ko"
    // is skipped because " ko" is a prefix of it.
    if (either_prefix(boost.starts_lower[k], greedy_lower)) continue;
    consider(boost.starts[k]);
  }
  for (const auto& active : progress.active) {
    // Continuations skip the prefix check, so after " Ko" the piece "tlin" can still replace a
    // greedy "t".
    for (const auto& step : boost.terms[active.term].steps[active.position]) consider(step.token);
  }
  return best;
}

void term_boost_advance(BoostProgress& progress, std::uint32_t token) {
  const TermBoost& boost = *progress.boost;
  std::vector<ActiveTerm> next;
  // Each term may begin anew at each token, even while others are active.
  for (std::size_t t = 0; t < boost.terms.size(); ++t) {
    for (const auto& step : boost.terms[t].steps[0]) {
      // A step that completes the term is not kept, so a term spelled by one piece does not become
      // active through it.
      if (step.token == token && step.end < boost.terms[t].len) next.push_back({t, step.end});
    }
  }
  for (const auto& active : progress.active) {
    const Term& term = boost.terms[active.term];
    for (const auto& step : term.steps[active.position]) {
      if (step.token == token && step.end < term.len) next.push_back({active.term, step.end});
    }
  }
  // Starts were appended before continuations, so the list may be out of order until sorted.
  std::sort(next.begin(), next.end());
  next.erase(std::unique(next.begin(), next.end()), next.end());
  progress.active = std::move(next);
}

}  // namespace tavro::asr
