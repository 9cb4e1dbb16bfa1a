#include "audio/resample.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace tavro::audio {
namespace {

constexpr std::uint32_t kMaxReducedRate = 2000;

// dot: the sum of a[j] * b[j] in single precision. Four running sums let the compiler use vector
// instructions; the result differs from a plain ascending sum only in the last bits.
float dot(const float* a, const float* b, std::size_t n) {
  float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
  std::size_t j = 0;
  for (; j + 4 <= n; j += 4) {
    s0 += a[j] * b[j];
    s1 += a[j + 1] * b[j + 1];
    s2 += a[j + 2] * b[j + 2];
    s3 += a[j + 3] * b[j + 3];
  }
  for (; j < n; ++j) s0 += a[j] * b[j];
  return (s0 + s1) + (s2 + s3);
}

// dot4: dot over four windows `stride` samples apart with the same taps, each summed exactly as dot sums it;
// four sums under way at once keep the adder busy where one waits on its own previous step.
void dot4(const float* a, std::size_t stride, const float* b, std::size_t n, float* out, std::size_t out_stride) {
#if defined(__SSE2__)
  const float* a0 = a;
  const float* a1 = a + stride;
  const float* a2 = a + 2 * stride;
  const float* a3 = a + 3 * stride;
  __m128 s0 = _mm_setzero_ps(), s1 = _mm_setzero_ps(), s2 = _mm_setzero_ps(), s3 = _mm_setzero_ps();
  std::size_t j = 0;
  for (; j + 4 <= n; j += 4) {
    const __m128 taps = _mm_loadu_ps(b + j);
    s0 = _mm_add_ps(s0, _mm_mul_ps(_mm_loadu_ps(a0 + j), taps));
    s1 = _mm_add_ps(s1, _mm_mul_ps(_mm_loadu_ps(a1 + j), taps));
    s2 = _mm_add_ps(s2, _mm_mul_ps(_mm_loadu_ps(a2 + j), taps));
    s3 = _mm_add_ps(s3, _mm_mul_ps(_mm_loadu_ps(a3 + j), taps));
  }
  const auto finish = [&](__m128 sum, const float* window) {
    alignas(16) float lane[4];
    _mm_store_ps(lane, sum);
    float first = lane[0];
    for (std::size_t k = j; k < n; ++k) first += window[k] * b[k];
    return (first + lane[1]) + (lane[2] + lane[3]);
  };
  out[0] = finish(s0, a0);
  out[out_stride] = finish(s1, a1);
  out[2 * out_stride] = finish(s2, a2);
  out[3 * out_stride] = finish(s3, a3);
#else
  for (std::size_t w = 0; w < 4; ++w) out[w * out_stride] = dot(a + w * stride, b, n);
#endif
}

}  // namespace

std::optional<Resampler> resampler_new(std::uint32_t from_rate, std::uint32_t to_rate) {
  if (from_rate == 0 || to_rate == 0) return std::nullopt;
  Resampler r;
  if (from_rate == to_rate) {
    r.phases_ = {{1.0f}};
    r.first_ = {0};
    r.last_ = {1};
    r.p_ = 1;
    r.h_ = 0;
    r.length_ = 1;
    return r;
  }
  const std::uint32_t g = std::gcd(from_rate, to_rate);
  const std::uint32_t p = from_rate / g;
  const std::uint32_t q = to_rate / g;
  if (p > kMaxReducedRate || q > kMaxReducedRate) return std::nullopt;
  const double e = 0.99 * static_cast<double>(std::min(p, q));
  const auto h = static_cast<std::uint32_t>(std::ceil(static_cast<double>(6 * p) / e));
  const std::uint32_t length = 2 * h + p;
  const double gain = e / static_cast<double>(p);
  r.p_ = p;
  r.h_ = h;
  r.length_ = length;
  r.phases_.assign(q, std::vector<float>(length));
  r.first_.assign(q, 0);
  r.last_.assign(q, 0);
  for (std::uint32_t k = 0; k < q; ++k) {
    auto& taps = r.phases_[k];
    for (std::uint32_t i = 0; i < length; ++i) {
      double x = ((static_cast<double>(i) - static_cast<double>(h)) / p - static_cast<double>(k) / q) * e;
      x = std::clamp(x, -6.0, 6.0);
      const double a = std::numbers::pi * x;
      const double sinc = a == 0.0 ? 1.0 : std::sin(a) / a;
      const double window = std::cos(a / 12.0) * std::cos(a / 12.0);
      taps[i] = static_cast<float>(window * sinc * gain);
    }
    std::uint32_t first = 0;
    std::uint32_t last = length;
    while (first < last && taps[first] == 0.0f) ++first;
    while (last > first && taps[last - 1] == 0.0f) --last;
    r.first_[k] = first;
    r.last_[k] = last;
  }
  r.history_.assign(h, 0.0f);
  return r;
}

void Resampler::run(std::vector<float>& out, std::uint64_t limit) {
  const std::size_t q = phases_.size();
  std::size_t pos = 0;
  while (history_.size() >= pos + length_ && out_count_ < limit) {
    // Four blocks at once while the history and the limit allow them whole.
    const std::size_t blocks = (history_.size() - pos - length_) / p_ + 1;
    if (blocks >= 4 && limit - out_count_ >= 4 * q) {
      const std::size_t at = out.size();
      out.resize(at + 4 * q);
      for (std::size_t k = 0; k < q; ++k) {
        const std::uint32_t first = first_[k];
        dot4(history_.data() + pos + first, p_, phases_[k].data() + first, last_[k] - first, out.data() + at + k, q);
      }
      out_count_ += 4 * q;
      pos += 4 * static_cast<std::size_t>(p_);
      continue;
    }
    const float* window = history_.data() + pos;
    for (std::size_t k = 0; k < q; ++k) {
      const std::uint32_t first = first_[k];
      out.push_back(dot(window + first, phases_[k].data() + first, last_[k] - first));
      if (++out_count_ >= limit) break;
    }
    pos += p_;
  }
  history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(std::min(pos, history_.size())));
}

void resampler_push(Resampler& r, std::span<const float> samples, std::vector<float>& out) {
  r.history_.insert(r.history_.end(), samples.begin(), samples.end());
  r.total_in_ += samples.size();
  r.run(out, std::numeric_limits<std::uint64_t>::max());
}

void resampler_flush(Resampler& r, std::vector<float>& out) {
  const std::uint64_t q = r.phases_.size();
  const std::uint64_t expected = (r.total_in_ * q + r.p_ - 1) / r.p_;
  r.history_.insert(r.history_.end(), static_cast<std::size_t>(r.p_) + r.h_, 0.0f);
  r.run(out, expected);
  r.history_.assign(r.h_, 0.0f);
  r.total_in_ = 0;
  r.out_count_ = 0;
}

}  // namespace tavro::audio
