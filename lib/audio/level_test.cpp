#include "audio/level.h"

#include <vector>

#include <gtest/gtest.h>

namespace tavro::audio {
namespace {

TEST(Level, RmsOfSilenceASquareWaveAndNothing) {
  EXPECT_EQ(rms({}), 0.0f);
  EXPECT_EQ(rms(std::vector<float>(160, 0.0f)), 0.0f);
  std::vector<float> square(160);
  for (std::size_t i = 0; i < square.size(); ++i) square[i] = i % 2 == 0 ? 0.5f : -0.5f;
  EXPECT_FLOAT_EQ(rms(square), 0.5f);
  // Many small samples after one loud one: the double sum keeps the small ones.
  std::vector<float> mixed(1'000'000, 1e-4f);
  mixed[0] = 1000.0f;
  EXPECT_NEAR(rms(mixed), 1.0f, 1e-4f);
}

}  // namespace
}  // namespace tavro::audio
