#include "vad/normalize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tavro::vad {
namespace {

// Frames of a multiple of eight samples up to this many (the detector's 512) take the one AVX function: their 99.9th
// percentile lies between their two largest magnitudes, which one pass finds.
constexpr std::size_t kTwoLargestFrames = 1000;

// TwoLargest: the two largest magnitudes seen so far, first ≥ second. Magnitudes are at least 0 and never NaN, so
// max and min select without branches, whatever the order the values come in.
struct TwoLargest {
  float first = 0.0f;
  float second = 0.0f;
};

TwoLargest merged(TwoLargest a, TwoLargest b) {
  return {std::max(a.first, b.first), std::max(std::min(a.first, b.first), std::max(a.second, b.second))};
}

// Where the 99.9th percentile of n magnitudes lies: between the i-th and the j-th smallest, at `fraction`.
struct Percentile {
  std::size_t i = 0;
  std::size_t j = 0;
  double fraction = 0;
};

Percentile percentile_of(std::size_t n) {
  const double e = static_cast<double>(n - 1) * 0.999;
  const auto i = static_cast<std::size_t>(std::floor(e));
  return {i, std::min(i + 1, n - 1), e - std::trunc(e)};
}

// percentile_from: the percentile of n magnitudes whose two largest are `largest` (a single one counting twice),
// for an n whose percentile lies between them.
float percentile_from(std::size_t n, TwoLargest largest) {
  const Percentile at = percentile_of(n);
  const double ai = n - at.i == 1 ? largest.first : largest.second;
  const double aj = at.j == at.i ? ai : largest.first;
  return static_cast<float>(ai + (aj - ai) * at.fraction);
}

// next_level: the running level after a frame of percentile q; the gain is 0.5 over it.
double next_level(double level, double decay, float q) {
  level = decay * level;
  if (!std::isnan(q)) level = std::max(level, static_cast<double>(q));
  return std::max(level, kLevelFloor);
}

double decay_of(std::size_t n) {
  // The detector's frames are all 512 samples long: their decay is worked out once.
  static const double kFrameDecay = std::pow(0.999, 512.0 / 800.0);
  return n == 512 ? kFrameDecay : std::pow(0.999, static_cast<double>(n) / 800.0);
}

#if defined(__SSE2__)
// merge: lane by lane, the two largest of two (first, second) pairs of lanes.
inline void merge(__m128& first, __m128& second, __m128 other_first, __m128 other_second) {
  second = _mm_max_ps(_mm_min_ps(first, other_first), _mm_max_ps(second, other_second));
  first = _mm_max_ps(first, other_first);
}

// two_largest_of: the two largest over four lanes of pairs, folded by halves.
inline TwoLargest two_largest_of(__m128 first, __m128 second) {
  merge(first, second, _mm_movehl_ps(first, first), _mm_movehl_ps(second, second));
  merge(first, second, _mm_shuffle_ps(first, first, 1), _mm_shuffle_ps(second, second, 1));
  return {_mm_cvtss_f32(first), _mm_cvtss_f32(second)};
}
#endif

#if defined(__x86_64__)
bool has_avx() {
  static const bool avx = __builtin_cpu_supports("avx");
  return avx;
}

// clean_avx: eight samples of `in` written to `out` with the non-finite ones taken as 0; returns their magnitudes.
__attribute__((target("avx"))) inline __m256 clean_avx(const float* in, float* out) {
  const __m256 v = _mm256_loadu_ps(in);
  const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), v);
  const __m256 infinity = _mm256_set1_ps(std::numeric_limits<float>::infinity());
  const __m256 finite = _mm256_cmp_ps(magnitude, infinity, _CMP_LT_OQ);  // false for ±Inf and NaN
  _mm256_storeu_ps(out, _mm256_and_ps(v, finite));
  return _mm256_and_ps(magnitude, finite);
}

__attribute__((target("avx"))) inline void take_avx(__m256& first, __m256& second, __m256 m) {
  second = _mm256_max_ps(second, _mm256_min_ps(first, m));
  first = _mm256_max_ps(first, m);
}

// normalize_avx: the whole normalisation of a frame of a multiple of eight samples, at most kTwoLargestFrames (the
// detector's 512), in one function on eight lanes: the same operations on each sample as the passes below, so the
// same results. It runs between two runs of the voice model, which leave little of it in the caches: the frame's
// lines are all asked for at once, and its code is one piece. Two pairs of lanes take turns by blocks of eight,
// so that each block's max and min wait on the block before the last rather than on the last.
__attribute__((target("avx"))) void normalize_avx(LoudnessNormalizer& normalizer, const float* in, float* out,
                                                  std::size_t n) {
  for (std::size_t k = 0; k < n; k += 16) __builtin_prefetch(in + k);
  __m256 first[2] = {_mm256_setzero_ps(), _mm256_setzero_ps()};
  __m256 second[2] = {_mm256_setzero_ps(), _mm256_setzero_ps()};
  std::size_t k = 0;
  for (; k + 16 <= n; k += 16) {
    take_avx(first[0], second[0], clean_avx(in + k, out + k));
    take_avx(first[1], second[1], clean_avx(in + k + 8, out + k + 8));
  }
  if (k < n) take_avx(first[0], second[0], clean_avx(in + k, out + k));
  second[0] = _mm256_max_ps(_mm256_min_ps(first[0], first[1]), _mm256_max_ps(second[0], second[1]));
  first[0] = _mm256_max_ps(first[0], first[1]);
  __m128 first4 = _mm256_castps256_ps128(first[0]);
  __m128 second4 = _mm256_castps256_ps128(second[0]);
  merge(first4, second4, _mm256_extractf128_ps(first[0], 1), _mm256_extractf128_ps(second[0], 1));

  normalizer.level = next_level(normalizer.level, decay_of(n), percentile_from(n, two_largest_of(first4, second4)));
  const __m256 gain = _mm256_set1_ps(static_cast<float>(0.5 / normalizer.level));
  const __m256 low = _mm256_set1_ps(-1.0f);
  const __m256 high = _mm256_set1_ps(1.0f);
  for (k = 0; k < n; k += 8) {
    const __m256 v = _mm256_mul_ps(_mm256_loadu_ps(out + k), gain);
    _mm256_storeu_ps(out + k, _mm256_min_ps(_mm256_max_ps(v, low), high));
  }
}
#endif

// clean_and_two_largest: writes `x` to `out` with its non-finite samples taken as 0 and returns the two largest
// magnitudes (a single sample counts twice).
TwoLargest clean_and_two_largest(std::span<const float> x, float* out) {
  TwoLargest largest;
  std::size_t k = 0;
#if defined(__SSE2__)
  // Four lanes, each keeping its own two largest; the two largest of all are among those eight.
  if (x.size() >= 4) {
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 infinity = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128 lane_first = _mm_setzero_ps();
    __m128 lane_second = _mm_setzero_ps();
    for (; k + 4 <= x.size(); k += 4) {
      const __m128 v = _mm_loadu_ps(x.data() + k);
      const __m128 magnitude = _mm_andnot_ps(sign, v);
      const __m128 finite = _mm_cmplt_ps(magnitude, infinity);  // false for ±Inf and NaN
      _mm_storeu_ps(out + k, _mm_and_ps(v, finite));
      const __m128 m = _mm_and_ps(magnitude, finite);
      lane_second = _mm_max_ps(lane_second, _mm_min_ps(lane_first, m));
      lane_first = _mm_max_ps(lane_first, m);
    }
    largest = two_largest_of(lane_first, lane_second);
  }
#endif
  for (; k < x.size(); ++k) {
    out[k] = std::isfinite(x[k]) ? x[k] : 0.0f;
    largest = merged(largest, {std::fabs(out[k]), 0.0f});
  }
  if (x.size() == 1) largest.second = largest.first;
  return largest;
}

// apply_gain: every sample becomes x × gain clamped to [−1, 1].
void apply_gain(std::span<float> x, float gain) {
  std::size_t k = 0;
#if defined(__SSE2__)
  // max, then min, with the sample as first operand: what std::clamp gives, -0.0 and the bounds included.
  const __m128 g = _mm_set1_ps(gain);
  const __m128 low = _mm_set1_ps(-1.0f);
  const __m128 high = _mm_set1_ps(1.0f);
  for (; k + 4 <= x.size(); k += 4) {
    const __m128 v = _mm_mul_ps(_mm_loadu_ps(x.data() + k), g);
    _mm_storeu_ps(x.data() + k, _mm_min_ps(_mm_max_ps(v, low), high));
  }
#endif
  for (; k < x.size(); ++k) x[k] = std::clamp(x[k] * gain, -1.0f, 1.0f);
}

}  // namespace

void loudness_normalize(LoudnessNormalizer& normalizer, std::span<const float> in, std::span<float> out) {
  const std::size_t n = in.size();
  if (n == 0 || out.size() < n) return;
  out = out.first(n);
#if defined(__x86_64__)
  if (n % 8 == 0 && n <= kTwoLargestFrames && has_avx()) return normalize_avx(normalizer, in.data(), out.data(), n);
#endif

  // Only the two order statistics around the 99.9th percentile are needed: a selection, not a sort. For frames of
  // up to a thousand samples they are the two largest magnitudes, found in the same pass that cleans the samples.
  const TwoLargest largest = clean_and_two_largest(in, out.data());
  const Percentile at = percentile_of(n);
  float q = 0;
  if (n - at.i <= 2) {
    q = percentile_from(n, largest);
  } else {
    std::vector<float>& a = normalizer.scratch;
    a.resize(n);
    for (std::size_t k = 0; k < n; ++k) a[k] = std::fabs(out[k]);
    std::nth_element(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(at.i), a.end());
    const double ai = a[at.i];
    const double aj = at.j == at.i ? ai : *std::min_element(a.begin() + static_cast<std::ptrdiff_t>(at.j), a.end());
    q = static_cast<float>(ai + (aj - ai) * at.fraction);
  }
  normalizer.level = next_level(normalizer.level, decay_of(n), q);
  apply_gain(out, static_cast<float>(0.5 / normalizer.level));
}

}  // namespace tavro::vad
