// Greedy Token-and-Duration Transducer decoding, apart from the model that scores each step, so that the loop
// can be tested and measured with any scorer.
//
// The joint decoder is asked once per step with one encoder frame, the last emitted token and the two
// recurrent states; it answers V token scores followed by the duration scores, and the next states. The
// greedy token (and the greedy duration) are the first maximum; the term boost may replace the token.
//
//   auto words = tavro::asr::tdt_greedy_decode(frames, 1024, vocab, blank, boost, joint);
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "asr/error.h"
#include "asr/recognizer.h"
#include "asr/term_boost.h"

namespace tavro::asr {

inline constexpr std::size_t kDecoderStateSize = 1280;  // [2, 1, 640] values per state
inline constexpr std::size_t kMaxTokensPerFrame = 10;   // tokens taken at one frame while durations say 0
inline constexpr float kEncoderFrameSeconds = 0.08f;    // one encoder frame: 8 feature frames of 10 ms

// JointOutput: the answer of one decoder step, valid until the next step.
struct JointOutput {
  std::span<const float> scores;  // V token scores, then the duration scores
  std::span<const float> state1;  // the next states; used only when a token other than the blank is chosen
  std::span<const float> state2;
};

// JointStep: one decoder step: the frame's values, the last token (as the model's 32-bit target) and the two
// states (kDecoderStateSize each). The spans stay valid during the call only.
using JointStep = std::function<AsrResult<JointOutput>(std::span<float> frame, std::int32_t target,
                                                       std::span<float> state1, std::span<float> state2)>;

// tdt_greedy_decode: the pieces of `frames` (frame-major, `width` values per frame; frames.size() / width
// frames). States start at zero and the last token at the blank. Per step: the token is the term boost's
// choice over the greedy token; a chosen token other than the blank advances the boost, takes the next states,
// and is emitted as a TimedWord (start = frame × 0.08 s, confidence = its log-softmax over the V raw scores)
// unless it is a special piece. Then the frame advances by the duration when it is above 0, else by one when
// the token was the blank or the 10th at this frame. A last token beyond the 32-bit range goes to the model as 0.
// Fails with the step's error, and with Model "decoder output of {W} values for a vocabulary of {V}" (W ≤ V)
// or "decoder states of {a} and {b} values, expected 1280"; no words are returned then.
[[nodiscard]] AsrResult<std::vector<TimedWord>> tdt_greedy_decode(std::span<float> frames, std::size_t width,
                                                                  std::span<const std::string> vocab,
                                                                  std::uint32_t blank, const TermBoost& boost,
                                                                  const JointStep& step);

// log_softmax_at: the natural-log probability of scores[index] under the softmax of `scores`.
float log_softmax_at(std::span<const float> scores, std::size_t index);

}  // namespace tavro::asr
