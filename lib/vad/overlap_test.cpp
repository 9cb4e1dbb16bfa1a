/*
 * Checks the lag search, the overlap counts and the track split on synthetic harmonic voices,
 * seeded noise and silence. The signals are chosen so that periods and window counts can be worked
 * out by hand, and the fixed seeds keep the noise cases repeatable.
 */
#include "vad/overlap.h"

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::vad {
namespace {

// A voiced sound: `harmonics` harmonics of f0 with falling amplitudes, at `rate` Hz.
std::vector<float> voice(double f0, std::size_t n, double amplitude = 0.3, double rate = 16000, int harmonics = 8) {
  std::vector<float> x(n);
  for (std::size_t i = 0; i < n; ++i) {
    double v = 0;
    for (int h = 1; h <= harmonics; ++h) v += std::sin(2 * std::numbers::pi * f0 * h * i / rate) / h;
    // The amplitude scales the whole sum of harmonics, so the peak can be higher than it.
    x[i] = static_cast<float>(amplitude * v);
  }
  return x;
}

// Expects b to be at least as long as a.
std::vector<float> mix(const std::vector<float>& a, const std::vector<float>& b) {
  std::vector<float> m(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) m[i] = a[i] + b[i];
  return m;
}

double energy(const std::vector<float>& x) {
  double e = 0;
  for (float v : x) e += static_cast<double>(v) * v;
  return e;
}

TEST(PitchLag, FindsThePeriodAndCallsNoiseAperiodic) {
  const PitchLag periodic = pitch_lag(voice(125, 486, 0.3, 8000));  // 64 samples at 8 kHz
  EXPECT_EQ(periodic.lag, 64u);
  EXPECT_LT(periodic.aperiodicity, 0.05f);

  std::mt19937 random(3);
  std::normal_distribution<float> noise(0.0f, 0.3f);
  std::vector<float> hiss(486);
  for (float& v : hiss) v = noise(random);
  // Stays above the 0.3 limit that second_voice_test uses for a periodic residual.
  EXPECT_GT(pitch_lag(hiss).aperiodicity, 0.3f);

  const PitchLag none = pitch_lag(std::vector<float>(486, 0.0f));
  // No lag qualifies in silence, so the search hands back its starting value, the minimum lag.
  EXPECT_EQ(none.lag, 20u);
  EXPECT_TRUE(std::isinf(none.aperiodicity));
}

TEST(OverlapCounts, ShortOrSilentStretchesCountNothing) {
  // 971 samples halve to 485, one short of a window; 972 give exactly 486.
  EXPECT_EQ(overlap_counts(std::vector<float>(971, 0.3f)), (OverlapCounts{0, 0}));
  EXPECT_EQ(overlap_counts(std::vector<float>(32000, 0.0f)), (OverlapCounts{0, 0}));
  EXPECT_EQ(overlap_counts(voice(125, 972)).counted, 1u);  // exactly one window
}

TEST(OverlapCounts, TellsTwoUnrelatedVoicesFromOneVoiceAndFromHarmonicPitches) {
  // Halved to 16000 samples, the last start that fits is 96 × 160 = 15360, which with start 0
  // makes 97.
  const std::size_t n = 32000;  // 2 s: 97 windows
  const OverlapCounts one = overlap_counts(voice(125, n));
  const OverlapCounts two = overlap_counts(mix(voice(125, n), voice(193, n)));
  // Both voices repeat every 64 samples at 8 kHz, so cancelling that one period removes them
  // together and leaves too little residual.
  const OverlapCounts octave = overlap_counts(mix(voice(125, n), voice(250, n)));
  EXPECT_EQ(one.counted, 97u);
  EXPECT_EQ(one.overlapped, 0u);
  EXPECT_EQ(two.counted, 97u);
  EXPECT_GT(two.overlapped, two.counted / 2);
  EXPECT_EQ(octave.overlapped, 0u);
}

TEST(OverlapCounts, QuietWindowsBelowTheFloorAreNotCounted) {
  std::vector<float> x = voice(125, 32000);
  for (std::size_t i = 16000; i < x.size(); ++i) x[i] *= 1e-3f;  // energy 1e-6 of the loud half
  const OverlapCounts counts = overlap_counts(x);
  // The loud half is 8000 samples at 8 kHz, in which 50 windows start; the bounds leave room for
  // those straddling the change.
  EXPECT_GT(counts.counted, 40u);
  EXPECT_LT(counts.counted, 55u);
}

TEST(PeriodicityTracks, TheTracksAddUpAndAToneIsPeriodic) {
  EXPECT_TRUE(periodicity_tracks({}).periodic.empty());
  EXPECT_TRUE(periodicity_tracks({}).residual.empty());

  // A single harmonic whose period lies inside the 40 to 230 lag range, so frames are voiced.
  const std::vector<float> tone = voice(160, 16000, 0.5, 16000, 1);  // period 100 samples
  const PeriodicityTracks tracks = periodicity_tracks(tone);
  ASSERT_EQ(tracks.periodic.size(), tone.size());
  ASSERT_EQ(tracks.residual.size(), tone.size());
  for (std::size_t i = 0; i < tone.size(); ++i) {
    ASSERT_NEAR(tracks.periodic[i] + tracks.residual[i], tone[i], 1e-5f) << i;
  }
  // Not exactly zero: near the ends a neighbour one period away is missing and taken as 0, which
  // leaves some residual.
  EXPECT_LT(energy(tracks.residual), 0.01 * energy(tone));

  // Noise is unvoiced: it goes wholly to the periodic track.
  std::mt19937 random(5);
  std::normal_distribution<float> noise(0.0f, 0.3f);
  std::vector<float> hiss(4000);
  for (float& v : hiss) v = noise(random);
  const PeriodicityTracks unvoiced = periodicity_tracks(hiss);
  // Each sample gets two weights that sum to one, so the track matches the input up to rounding.
  for (std::size_t i = 0; i < hiss.size(); ++i) ASSERT_NEAR(unvoiced.periodic[i], hiss[i], 1e-5f) << i;
}

}  // namespace
}  // namespace tavro::vad
