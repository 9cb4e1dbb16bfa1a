/*
 * Turns encoder frames into timed pieces with a single loop that owns the decoder states and calls
 * the step function for each decision. The states and the last token change only when a token
 * other than the blank is chosen, so after a blank the decoder continues from the same state at a
 * later frame. Each pass either moves to a later frame or adds to a capped count of tokens at this
 * one, which guarantees that the loop ends.
 */
#include "asr/parakeet/tdt.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavro::asr {
namespace {

// The first index of the greatest value (a later value wins only when strictly greater).
std::size_t first_max(std::span<const float> values) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < values.size(); ++i) {
    if (values[i] > values[best]) best = i;
  }
  return best;
}

std::int32_t model_target(std::uint32_t token) {
  return token > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())
             ? 0
             : static_cast<std::int32_t>(token);
}

}  // namespace

// Subtracting the maximum keeps every exponent at or below 0, so exp cannot overflow and the sum
// is at least 1. For {4, 2} at index 0 the sum is 1 + 0.135, giving about -0.127. The span must
// not be empty and index must lie inside it.
float log_softmax_at(std::span<const float> scores, std::size_t index) {
  const float m = *std::max_element(scores.begin(), scores.end());
  double sum = 0.0;
  for (const float s : scores) sum += std::exp(static_cast<double>(s) - m);
  return static_cast<float>(static_cast<double>(scores[index]) - m - std::log(sum));
}

AsrResult<std::vector<TimedWord>> tdt_greedy_decode(std::span<float> frames, std::size_t width,
                                                    std::span<const std::string> vocab, std::uint32_t blank,
                                                    const TermBoost& boost, const JointStep& step) {
  std::vector<TimedWord> words;
  if (width == 0) return words;
  // Integer division drops an incomplete last frame: 2050 values at width 1024 make 2 frames.
  const std::size_t frame_count = frames.size() / width;
  const std::size_t v = vocab.size();
  std::vector<float> state1(kDecoderStateSize, 0.0f);
  std::vector<float> state2(kDecoderStateSize, 0.0f);
  std::uint32_t last = blank;
  BoostProgress progress(boost);

  std::size_t t = 0;
  std::size_t emitted_here = 0;
  while (t < frame_count) {
    auto out = TAVRO_TRY(step(frames.subspan(t * width, width), model_target(last), state1, state2));
    const std::span<const float> scores = out.scores;
    // Equality fails too, because at least one duration score must follow the tokens.
    if (scores.size() <= v) {
      return std::unexpected(AsrError::model("decoder output of " + std::to_string(scores.size()) +
                                             " values for a vocabulary of " + std::to_string(v)));
    }
    const auto tokens = scores.first(v);
    const auto greedy = static_cast<std::uint32_t>(first_max(tokens));
    const std::size_t duration = first_max(scores.subspan(v));
    const std::uint32_t chosen = term_boost_choose(progress, tokens, v, greedy, blank, vocab);

    if (chosen != blank) {
      term_boost_advance(progress, chosen);
      if (out.state1.size() != kDecoderStateSize || out.state2.size() != kDecoderStateSize) {
        return std::unexpected(AsrError::model("decoder states of " + std::to_string(out.state1.size()) + " and " +
                                               std::to_string(out.state2.size()) + " values, expected 1280"));
      }
      // Copied because the step's spans end at the next call; the size check above keeps the
      // copies within the fixed buffers.
      std::copy(out.state1.begin(), out.state1.end(), state1.begin());
      std::copy(out.state2.begin(), out.state2.end(), state2.begin());
      const std::string& piece = vocab[chosen];
      if (!is_special_piece(piece)) {
        words.push_back(TimedWord{.text = piece,
                                  .start = static_cast<float>(t) * kEncoderFrameSeconds,
                                  .confidence = log_softmax_at(tokens, chosen)});
      }
      ++emitted_here;
      last = chosen;
    }

    if (duration > 0) {
      // The duration is the winning index itself: index 3 at frame 3 leads to frame 6. A jump past
      // the last frame simply ends the loop.
      t += duration;
      emitted_here = 0;
    } else if (chosen == blank || emitted_here == kMaxTokensPerFrame) {
      ++t;
      emitted_here = 0;
    }
  }
  return words;
}

}  // namespace tavro::asr
