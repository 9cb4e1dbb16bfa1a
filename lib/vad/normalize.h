// Loudness normalisation in front of the voice model: a running level that follows the loudest part of each frame
// at once and falls slowly (by 0.999 every 50 ms), and a gain that brings that level to half of full scale.
//
//   tavro::vad::LoudnessNormalizer normalizer;
//   tavro::vad::loudness_normalize(normalizer, frame);         // frame is changed in place
//   tavro::vad::loudness_normalize(normalizer, samples, out);  // or written normalised into `out`
#pragma once

#include <span>
#include <vector>

namespace tavro::vad {

inline constexpr double kInitialLevel = 0.05;  // gain 10 until the first loud frame
inline constexpr double kLevelFloor = 0.001;   // gain never above 500

// LoudnessNormalizer: the running level and a scratch buffer, reused frame after frame.
struct LoudnessNormalizer {
  LoudnessNormalizer() { scratch.reserve(512); }

  std::vector<float> scratch;
  double level = kInitialLevel;
};

// loudness_normalize: normalises `x` in place. Samples that are not finite (NaN, ±Inf from a failing device) are
// taken as 0 first, so they reach neither the level nor the output. The level becomes
// max(0.999^(n/800) × level, q) with q the 99.9th percentile of |x| (linear interpolation), at least 0.001; every
// sample becomes x × (0.5 / level) clamped to [−1, 1]. An empty frame changes nothing.
void loudness_normalize(LoudnessNormalizer& normalizer, std::span<float> x);

// loudness_normalize: the same with `in` read and its first in.size() samples of `out` written: they hold what the
// in-place form would have made of `in`, which stays as it was. The two may be the same samples, not otherwise
// overlap; an `out` shorter than `in` is left as it was and the level does not change.
void loudness_normalize(LoudnessNormalizer& normalizer, std::span<const float> in, std::span<float> out);

}  // namespace tavro::vad
