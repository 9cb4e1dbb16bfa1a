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

// TwoLargest: the two largest magnitudes seen so far, first ≥ second. Magnitudes are at least 0 and never NaN, so
// max and min select without branches, whatever the order the values come in.
struct TwoLargest {
  float first = 0.0f;
  float second = 0.0f;
};

TwoLargest merged(TwoLargest a, TwoLargest b) {
  return {std::max(a.first, b.first), std::max(std::min(a.first, b.first), std::max(a.second, b.second))};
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

// The AVX forms of the passes below: eight lanes instead of four, the same operations on each sample, so the same
// results.
__attribute__((target("avx"))) inline void merge_avx(__m256& first, __m256& second, __m256 other_first,
                                                     __m256 other_second) {
  second = _mm256_max_ps(_mm256_min_ps(first, other_first), _mm256_max_ps(second, other_second));
  first = _mm256_max_ps(first, other_first);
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

// Two pairs of lanes take turns by blocks of eight, so that each block's max and min wait on the block before the
// last rather than on the last.
__attribute__((target("avx"))) std::size_t clean_and_two_largest_avx(std::span<const float> x, float* out,
                                                                     TwoLargest& largest) {
  __m256 first[2] = {_mm256_setzero_ps(), _mm256_setzero_ps()};
  __m256 second[2] = {_mm256_setzero_ps(), _mm256_setzero_ps()};
  std::size_t k = 0;
  for (; k + 16 <= x.size(); k += 16) {
    for (std::size_t pair = 0; pair < 2; ++pair) {
      const __m256 m = clean_avx(x.data() + k + 8 * pair, out + k + 8 * pair);
      second[pair] = _mm256_max_ps(second[pair], _mm256_min_ps(first[pair], m));
      first[pair] = _mm256_max_ps(first[pair], m);
    }
  }
  if (k + 8 <= x.size()) {
    const __m256 m = clean_avx(x.data() + k, out + k);
    second[0] = _mm256_max_ps(second[0], _mm256_min_ps(first[0], m));
    first[0] = _mm256_max_ps(first[0], m);
    k += 8;
  }
  merge_avx(first[0], second[0], first[1], second[1]);
  __m128 first4 = _mm256_castps256_ps128(first[0]);
  __m128 second4 = _mm256_castps256_ps128(second[0]);
  merge(first4, second4, _mm256_extractf128_ps(first[0], 1), _mm256_extractf128_ps(second[0], 1));
  largest = merged(largest, two_largest_of(first4, second4));
  return k;
}

__attribute__((target("avx"))) std::size_t apply_gain_avx(std::span<float> x, float gain) {
  const __m256 g = _mm256_set1_ps(gain);
  const __m256 low = _mm256_set1_ps(-1.0f);
  const __m256 high = _mm256_set1_ps(1.0f);
  std::size_t k = 0;
  for (; k + 8 <= x.size(); k += 8) {
    const __m256 v = _mm256_mul_ps(_mm256_loadu_ps(x.data() + k), g);
    _mm256_storeu_ps(x.data() + k, _mm256_min_ps(_mm256_max_ps(v, low), high));
  }
  return k;
}
#endif

// clean_and_two_largest: writes `x` to `out` with its non-finite samples taken as 0 and returns the two largest
// magnitudes, largest first (a single sample counts twice).
std::array<float, 2> clean_and_two_largest(std::span<const float> x, float* out) {
  TwoLargest largest;
  std::size_t k = 0;
#if defined(__x86_64__)
  if (has_avx()) k = clean_and_two_largest_avx(x, out, largest);
#endif
#if defined(__SSE2__)
  // Four lanes, each keeping its own two largest; the two largest of all are among those eight.
  if (k + 4 <= x.size()) {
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
    largest = merged(largest, two_largest_of(lane_first, lane_second));
  }
#endif
  for (; k < x.size(); ++k) {
    out[k] = std::isfinite(x[k]) ? x[k] : 0.0f;
    largest = merged(largest, {std::fabs(out[k]), 0.0f});
  }
  if (x.size() == 1) largest.second = largest.first;
  return {largest.first, largest.second};
}

// apply_gain: every sample becomes x × gain clamped to [−1, 1].
void apply_gain(std::span<float> x, float gain) {
  std::size_t k = 0;
#if defined(__x86_64__)
  if (has_avx()) k = apply_gain_avx(x, gain);
#endif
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

void loudness_normalize(LoudnessNormalizer& normalizer, std::span<float> x) { loudness_normalize(normalizer, x, x); }

void loudness_normalize(LoudnessNormalizer& normalizer, std::span<const float> in, std::span<float> out) {
  const std::size_t n = in.size();
  if (n == 0 || out.size() < n) return;
  out = out.first(n);
  // The detector's frames are all 512 samples long: their decay is worked out once.
  static const double kFrameDecay = std::pow(0.999, 512.0 / 800.0);
  const double decay = n == 512 ? kFrameDecay : std::pow(0.999, static_cast<double>(n) / 800.0);

  // Only the two order statistics around the 99.9th percentile are needed: a selection, not a sort. For frames of
  // up to a thousand samples (512 in the detector) they are the two largest magnitudes, found in the same pass
  // that cleans the samples.
  const double e = static_cast<double>(n - 1) * 0.999;
  const auto i = static_cast<std::size_t>(std::floor(e));
  const std::size_t j = std::min(i + 1, n - 1);
  const std::array<float, 2> largest = clean_and_two_largest(in, out.data());
  double ai = 0;
  double aj = 0;
  if (n - i <= 2) {
    ai = largest[n - i - 1];
    aj = j == i ? ai : largest[0];
  } else {
    std::vector<float>& a = normalizer.scratch;
    a.resize(n);
    for (std::size_t k = 0; k < n; ++k) a[k] = std::fabs(out[k]);
    std::nth_element(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(i), a.end());
    ai = a[i];
    aj = j == i ? ai : *std::min_element(a.begin() + static_cast<std::ptrdiff_t>(j), a.end());
  }
  const float q = static_cast<float>(ai + (aj - ai) * (e - std::trunc(e)));

  double level = decay * normalizer.level;
  if (!std::isnan(q)) level = std::max(level, static_cast<double>(q));
  level = std::max(level, kLevelFloor);
  normalizer.level = level;

  apply_gain(out, static_cast<float>(0.5 / level));
}

}  // namespace tavro::vad
