// Loudness normalisation in front of the voice model: a running level that follows the loudest part of each frame
// at once and falls slowly (by 0.999 every 50 ms), and a gain that brings that level to half of full scale.
//
//   tavro::vad::LoudnessNormalizer normalizer;
//   tavro::vad::loudness_normalize(normalizer, samples, out);    // `out` holds the samples normalised
//   tavro::vad::loudness_normalize(normalizer, frame, frame);    // or the frame is changed where it lies
#pragma once

#include <span>
#include <vector>

namespace tavro::vad {

inline constexpr double kInitialLevel = 0.05;  // gain 10 until the first loud frame
inline constexpr double kLevelFloor = 0.001;   // gain never above 500

// LoudnessNormalizer: the running level and a scratch buffer, reused frame after frame (only frames of more than
// a thousand samples select in it).
struct LoudnessNormalizer {
  std::vector<float> scratch;
  double level = kInitialLevel;
};

// loudness_normalize: the n = in.size() samples of `in` normalised into the first n of `out`. Samples that are not
// finite (NaN, ±Inf from a failing device) are taken as 0 first, so they reach neither the level nor the output.
// The level becomes max(0.999^(n/800) × level, q) with q the 99.9th percentile of |x| (linear interpolation), at
// least 0.001; every sample x becomes x × (0.5 / level) clamped to [−1, 1]. `in` and `out` may be the same
// samples, not otherwise overlap. An empty frame, or an `out` shorter than `in`, changes nothing.
void loudness_normalize(LoudnessNormalizer& normalizer, std::span<const float> in, std::span<float> out);

}  // namespace tavro::vad
