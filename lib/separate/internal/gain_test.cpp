/*
 * Compares the factor with one rebuilt from the gain in decibels each case expects, covering both
 * clamps, an ordinary level and inputs that are not usable energies.
 */
#include "separate/internal/gain.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace tavro::separate::internal {
namespace {

struct GainCase {
  double mean_energy;
  double db;  // the gain the factor must carry
};

class LoudnessGain : public ::testing::TestWithParam<GainCase> {};

TEST_P(LoudnessGain, BringsTheLoudnessToTheWorkingLevel) {
  const double want = std::pow(10.0, GetParam().db / 20.0) * 1.6601686;
  // The tolerance is relative, because the factors run from about 0.17 to 52.5.
  EXPECT_NEAR(loudness_gain(GetParam().mean_energy), want, want * 1e-6);
}

// For 1.0 the loudness is −0.691 and the gain −26.309 dB, which clamps to −20; for 0.0 it is
// 93.691 dB, which clamps to 30.
INSTANTIATE_TEST_SUITE_P(Energies, LoudnessGain,
                         ::testing::Values(GainCase{0.0, 30.0},   // silence: v = 1e-12, L ≈ −120.7
                                           GainCase{-1.0, 30.0},  // cannot happen; still finite
                                           GainCase{std::numeric_limits<double>::quiet_NaN(), 30.0},
                                           GainCase{1e-3,
                                                    -27.0 - (10.0 * std::log10(1e-3) - 0.691)},  // −30 dB: +3.691 dB
                                           GainCase{1.0, -20.0},                                 // loud: clamped
                                           GainCase{std::numeric_limits<double>::infinity(), -20.0}));

}  // namespace
}  // namespace tavro::separate::internal
