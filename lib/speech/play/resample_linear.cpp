/*
 * Maps each output index back to a fractional source position and blends the two samples around
 * it.
 */
#include "speech/play/resample_linear.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace tavro::speech {
namespace {

std::size_t saturated_size(double v) {
  // The negated test also sends NaN to 0, since converting NaN to an integer is undefined.
  if (!(v > 0)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<std::size_t>::max())) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(v);
}

}  // namespace

std::vector<float> resample_linear(std::span<const float> x, double ratio) {
  // A ratio of 0 (a chunk that gave no rate) would ask for an endless output.
  if (x.empty() || !(ratio > 0) || !std::isfinite(ratio)) return {};
  const std::size_t n = x.size();
  const std::size_t m = saturated_size(static_cast<double>(n) / ratio);
  std::vector<float> y(m);
  for (std::size_t i = 0; i < m; ++i) {
    const double p = static_cast<double>(i) * ratio;
    const std::size_t k = saturated_size(p);
    // Both indices stop at n - 1, so the tail holds: with n = 3 and ratio 0.5, i = 5 gives p =
    // 2.5, k = 2 and y = x[2].
    const std::size_t lo = std::min(k, n - 1);
    const std::size_t hi = std::min(k + 1, n - 1);
    const auto f = static_cast<float>(p - static_cast<double>(k));
    y[i] = (x[hi] - x[lo]) * f + x[lo];
  }
  return y;
}

}  // namespace tavro::speech
