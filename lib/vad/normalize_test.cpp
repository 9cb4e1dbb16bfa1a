#include "vad/normalize.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::vad {
namespace {

// The 99.9th percentile as defined: a full sort and linear interpolation.
float sorted_percentile(std::vector<float> x) {
  for (float& v : x) v = std::fabs(v);
  std::sort(x.begin(), x.end());
  const std::size_t n = x.size();
  const double e = static_cast<double>(n - 1) * 0.999;
  const auto i = static_cast<std::size_t>(std::floor(e));
  const std::size_t j = std::min(i + 1, n - 1);
  return static_cast<float>(x[i] + (static_cast<double>(x[j]) - x[i]) * (e - std::trunc(e)));
}

TEST(LoudnessNormalize, TheSelectionGivesWhatASortGives) {
  std::mt19937 random(7);
  std::normal_distribution<float> noise(0.0f, 0.2f);
  for (std::size_t n : {512u, 1u, 2u, 1001u}) {
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<float> x(n);
      for (float& v : x) v = noise(random);
      x[trial % n] = 0.9f;  // an outlier the percentile must not simply take
      LoudnessNormalizer normalizer;
      normalizer.level = 0.001;
      const float q = sorted_percentile(x);
      loudness_normalize(normalizer, x, x);
      const double expected = std::max(std::max(static_cast<double>(q), 0.001 * std::pow(0.999, n / 800.0)), 0.001);
      EXPECT_EQ(normalizer.level, expected) << "n " << n << " trial " << trial;
    }
  }
}

// Short frames keep their few largest values in one pass, long ones select; around the switch, and with the
// largest values repeated, both give the sorted percentile.
TEST(LoudnessNormalize, EveryLengthGivesWhatASortGives) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
  for (std::size_t n : {3u, 4u, 1000u, 2001u, 3001u, 4001u, 4002u, 5000u, 20000u}) {
    for (int repeats : {0, 1, 3, 7}) {
      std::vector<float> x(n);
      for (float& v : x) v = noise(random);
      for (int r = 0; r < repeats; ++r) x[(static_cast<std::size_t>(r) * 7919) % n] = r % 2 == 0 ? 0.8f : -0.8f;
      LoudnessNormalizer normalizer;
      normalizer.level = 0.001;
      const float q = sorted_percentile(x);
      loudness_normalize(normalizer, x, x);
      const double expected = std::max(std::max(static_cast<double>(q), 0.001 * std::pow(0.999, n / 800.0)), 0.001);
      EXPECT_EQ(normalizer.level, expected) << "n " << n << " repeats " << repeats;
    }
  }
}

// The two largest magnitudes wherever they lie in a frame: in one lane or two, in either pair of lanes the pass
// keeps, in the lanes' tail, with the largest before or after the second.
TEST(LoudnessNormalize, TheTwoLargestAreFoundAtEveryPairOfPositions) {
  for (std::size_t n : {512u, 24u, 21u, 1000u}) {
    std::vector<float> base(n);
    for (std::size_t k = 0; k < n; ++k) base[k] = 0.01f * static_cast<float>(k % 7) - 0.03f;
    for (std::size_t a = 0; a < n; ++a) {
      for (std::size_t b = a % 37; b < n; b += 37) {
        if (a == b) continue;
        std::vector<float> x = base;
        x[a] = -0.9f;
        x[b] = 0.7f;
        LoudnessNormalizer normalizer;
        normalizer.level = 0.001;
        const float q = sorted_percentile(x);
        loudness_normalize(normalizer, x, x);
        ASSERT_EQ(normalizer.level, std::max(static_cast<double>(q), 0.001)) << "n " << n << " at " << a << ", " << b;
      }
    }
  }
}

// Normalising from one buffer into another gives what normalising the samples where they lie gives.
TEST(LoudnessNormalize, IntoAnotherBufferAsInPlace) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> noise(-0.2f, 0.2f);
  for (std::size_t n : {512u, 7u, 1001u}) {
    std::vector<float> x(n);
    for (float& v : x) v = noise(random);
    x[n - 1] = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> input = x;
    LoudnessNormalizer in_place;
    LoudnessNormalizer copying;
    std::vector<float> out(n, 5.0f);
    loudness_normalize(in_place, x, x);
    loudness_normalize(copying, input, out);
    EXPECT_EQ(copying.level, in_place.level) << n;
    EXPECT_EQ(out, x) << n;
  }
  // An output too short for the input: nothing is written and the level stays.
  LoudnessNormalizer normalizer;
  std::vector<float> input(512, 0.3f);
  std::vector<float> short_out(100, 5.0f);
  loudness_normalize(normalizer, input, short_out);
  EXPECT_EQ(normalizer.level, kInitialLevel);
  EXPECT_EQ(short_out, std::vector<float>(100, 5.0f));
}

TEST(LoudnessNormalize, FirstFramesSeeGainTenAndTheLevelFollowsLoudFramesAtOnce) {
  LoudnessNormalizer normalizer;
  std::vector<float> quiet(512, 0.01f);
  loudness_normalize(normalizer, quiet, quiet);
  const double decayed = 0.05 * std::pow(0.999, 0.64);
  EXPECT_DOUBLE_EQ(normalizer.level, decayed);
  EXPECT_FLOAT_EQ(quiet[0], 0.01f * static_cast<float>(0.5 / decayed));

  std::vector<float> loud(512, 0.4f);
  loud[3] = -0.4f;
  loudness_normalize(normalizer, loud, loud);
  EXPECT_FLOAT_EQ(static_cast<float>(normalizer.level), 0.4f);
  EXPECT_FLOAT_EQ(loud[0], 0.5f);
  EXPECT_FLOAT_EQ(loud[3], -0.5f);
}

TEST(LoudnessNormalize, SilenceDecaysToTheFloorAndGainIsClamped) {
  LoudnessNormalizer normalizer;
  std::vector<float> zeros(512, 0.0f);
  double previous = normalizer.level;
  for (int i = 0; i < 20000; ++i) {
    loudness_normalize(normalizer, zeros, zeros);
    ASSERT_LE(normalizer.level, previous);
    ASSERT_GE(normalizer.level, kLevelFloor);
    previous = normalizer.level;
  }
  EXPECT_EQ(normalizer.level, kLevelFloor);

  // A lone click lifts the level only to the interpolated percentile, so the click itself clips.
  std::vector<float> click(512, 0.0f);
  click[0] = 0.5f;
  click[1] = -0.0005f;
  loudness_normalize(normalizer, click, click);
  EXPECT_LT(normalizer.level, 0.5);
  EXPECT_EQ(click[0], 1.0f);
  EXPECT_FLOAT_EQ(click[1], -0.0005f * static_cast<float>(0.5 / normalizer.level));
}

// Whatever lanes the processor offers, every sample of every length comes out as the one sample would: x × gain
// clamped to [−1, 1], with the gain 0.5 / level.
TEST(LoudnessNormalize, EverySampleIsScaledAndClampedAsItsOwn) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
  for (std::size_t n : {1u, 5u, 12u, 19u, 512u, 1001u}) {
    std::vector<float> x(n);
    for (float& v : x) v = noise(random);
    x[n / 2] = 0.04f;
    if (n > 4) x[3] = -0.6f;  // an outlier: in 1001 samples the percentile is the next largest, and it is clamped
    LoudnessNormalizer normalizer;
    normalizer.level = 0.01;
    std::vector<float> frame = x;
    loudness_normalize(normalizer, frame, frame);
    const auto gain = static_cast<float>(0.5 / normalizer.level);
    for (std::size_t k = 0; k < n; ++k) {
      EXPECT_EQ(frame[k], std::clamp(x[k] * gain, -1.0f, 1.0f)) << "n " << n << " sample " << k;
    }
  }
}

TEST(LoudnessNormalize, NonFiniteSamplesAreTakenAsZero) {
  LoudnessNormalizer normalizer;
  std::vector<float> frame(512, 0.2f);
  loudness_normalize(normalizer, frame, frame);
  const double level = normalizer.level;

  std::vector<float> bad(512, 0.1f);
  bad[0] = std::numeric_limits<float>::quiet_NaN();
  bad[1] = std::numeric_limits<float>::infinity();
  bad[2] = -std::numeric_limits<float>::infinity();
  loudness_normalize(normalizer, bad, bad);
  EXPECT_DOUBLE_EQ(normalizer.level, level * std::pow(0.999, 0.64));  // the 0.1 frame is below the level
  EXPECT_EQ(bad[0], 0.0f);
  EXPECT_EQ(bad[1], 0.0f);
  EXPECT_EQ(bad[2], 0.0f);
  EXPECT_FLOAT_EQ(bad[3], 0.1f * static_cast<float>(0.5 / normalizer.level));

  std::vector<float> empty;
  loudness_normalize(normalizer, empty, empty);
  EXPECT_DOUBLE_EQ(normalizer.level, level * std::pow(0.999, 0.64));
}

}  // namespace
}  // namespace tavro::vad
