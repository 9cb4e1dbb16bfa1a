#include "engine/stretches/word_confidence.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "asr/transcript.h"

namespace tavro::engine {
namespace {

constexpr float kUnsure = -0.5f;

bool starts_word(std::span<const asr::TimedWord> pieces, std::size_t i) {
  return i == 0 || pieces[i].text.starts_with(' ');
}

bool unsure_at(const asr::TimedWord& piece, float threshold) {
  return piece.confidence && *piece.confidence < threshold;  // NaN compares false
}

// part_bad: the part cannot stand as a line of its own.
bool part_bad(std::span<const asr::TimedWord> part, float seconds) {
  if (tokens_unusable(part)) return true;
  if (seconds > static_cast<float>(letter_word_count(part))) return true;
  return mostly_unsure_words(part, kUnsure);
}

}  // namespace

WordDoubt unsure_word_count(std::span<const asr::TimedWord> pieces, float threshold) {
  WordDoubt doubt;
  bool counted = false;
  float score = std::numeric_limits<float>::infinity();
  auto close = [&] {
    if (!counted) return;
    ++doubt.words;
    if (score < threshold) ++doubt.unsure;
  };
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (starts_word(pieces, i) && i > 0) {
      close();
      counted = false;
      score = std::numeric_limits<float>::infinity();
    }
    const asr::TimedWord& piece = pieces[i];
    if (piece.confidence && asr::word_has_text(piece)) {
      counted = true;
      if (!std::isnan(*piece.confidence)) score = std::min(score, *piece.confidence);
    }
  }
  close();
  return doubt;
}

std::size_t letter_word_count(std::span<const asr::TimedWord> pieces) {
  std::size_t words = 0;
  bool has_text = false;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (starts_word(pieces, i) && i > 0) {
      words += has_text ? 1 : 0;
      has_text = false;
    }
    has_text = has_text || asr::word_has_text(pieces[i]);
  }
  return words + (has_text ? 1 : 0);
}

bool mostly_unsure_tokens(std::span<const asr::TimedWord> pieces) {
  std::size_t scored = 0;
  std::size_t low = 0;
  for (const asr::TimedWord& piece : pieces) {
    if (!piece.confidence) continue;
    ++scored;
    if (unsure_at(piece, kUnsure)) ++low;
  }
  return scored >= 3 && 3 * low >= scored;
}

bool mostly_unsure_words(std::span<const asr::TimedWord> pieces, float threshold) {
  const WordDoubt doubt = unsure_word_count(pieces, threshold);
  return doubt.words >= 3 && 3 * doubt.unsure >= doubt.words;
}

bool mostly_unsure_any(std::span<const asr::TimedWord> pieces) {
  return mostly_unsure_tokens(pieces) || mostly_unsure_words(pieces, kUnsure);
}

bool tokens_unusable(std::span<const asr::TimedWord> pieces) {
  if (pieces.empty() || mostly_unsure_tokens(pieces)) return true;
  return std::none_of(pieces.begin(), pieces.end(),
                      [](const asr::TimedWord& piece) { return asr::word_has_text(piece); });
}

TokenSplit token_split_at(std::span<const asr::TimedWord> pieces, float cut, float end) {
  const auto tail_begin = std::partition_point(pieces.begin(), pieces.end(),
                                               [cut](const asr::TimedWord& piece) { return piece.start < cut; });
  const auto index = static_cast<std::size_t>(tail_begin - pieces.begin());
  const bool head_bad = part_bad(pieces.first(index), cut);
  const bool tail_bad = part_bad(pieces.subspan(index), end - cut);
  return TokenSplit{.index = index, .split = head_bad != tail_bad};
}

}  // namespace tavro::engine
