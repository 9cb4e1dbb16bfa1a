#include "vad/normalize.h"

#include <algorithm>
#include <cmath>

namespace tavro::vad {

void loudness_normalize(LoudnessNormalizer& normalizer, std::span<float> x) {
  const std::size_t n = x.size();
  if (n == 0) return;
  const double decay = std::pow(0.999, static_cast<double>(n) / 800.0);

  std::vector<float>& a = normalizer.scratch;
  a.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    if (!std::isfinite(x[k])) x[k] = 0.0f;
    a[k] = std::fabs(x[k]);
  }
  // Only the two order statistics around the 99.9th percentile are needed: a selection, not a sort.
  const double e = static_cast<double>(n - 1) * 0.999;
  const auto i = static_cast<std::size_t>(std::floor(e));
  const std::size_t j = std::min(i + 1, n - 1);
  std::nth_element(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(i), a.end());
  const double ai = a[i];
  const double aj = j == i ? ai : *std::min_element(a.begin() + static_cast<std::ptrdiff_t>(j), a.end());
  const float q = static_cast<float>(ai + (aj - ai) * (e - std::trunc(e)));

  double level = decay * normalizer.level;
  if (!std::isnan(q)) level = std::max(level, static_cast<double>(q));
  level = std::max(level, kLevelFloor);
  normalizer.level = level;

  const auto gain = static_cast<float>(0.5 / level);
  for (float& sample : x) sample = std::clamp(sample * gain, -1.0f, 1.0f);
}

}  // namespace tavro::vad
