/*
 * Turns mean energy into a clamped gain factor, computing in double until the final cast.
 */
#include "separate/internal/gain.h"

#include <algorithm>
#include <cmath>

namespace tavro::separate::internal {

float loudness_gain(double mean_energy) {
  // NaN needs its own test, since std::max(NaN, 1e-12) would return the NaN.
  const double v = std::isnan(mean_energy) ? 1e-12 : std::max(mean_energy, 1e-12);
  const double loudness = 10.0 * std::log10(v) - 0.691;
  const double db = std::clamp(-27.0 - loudness, -20.0, 30.0);
  return static_cast<float>(std::pow(10.0, db / 20.0) * 1.6601686);
}

}  // namespace tavro::separate::internal
