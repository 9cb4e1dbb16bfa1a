// The loudness gain of a model run: the frames' mean energy as a loudness, and the gain that brings it to the
// model's working level.
#pragma once

namespace tavro::separate::internal {

// loudness_gain: the factor the magnitudes shown to the model are multiplied by, for the mean of the frames'
// energies (mean squares). v = max(mean, 1e-12) (silence stays finite), L = 10·log10(v) − 0.691, gain in dB
// g = −27 − L clamped to −20 … 30, factor 10^(g/20) × 1.6601686. A mean that is not a number counts as silence.
float loudness_gain(double mean_energy);

}  // namespace tavro::separate::internal
