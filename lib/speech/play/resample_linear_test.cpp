/*
 * Pins the output length, the interpolated values and the inputs that give no output. The
 * interpolation samples and ratios are exact in binary, so results are compared for equality.
 */
#include "speech/play/resample_linear.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

TEST(ResampleLinear, OutputLengthIsTheTruncatedQuotient) {
  struct Case {
    std::size_t n;
    double from, to;
    std::size_t m;
  };
  // 481 samples at ratio 1.5 give 320.67, cut to 320; a single sample gives 0.67, so nothing comes
  // out.
  const Case cases[] = {
      {480, 24000, 48000, 960}, {481, 24000, 16000, 320}, {1, 24000, 16000, 0},
      {2, 24000, 16000, 1},     {100, 48000, 48000, 100}, {7, 22050, 48000, 15},
  };
  for (const auto& c : cases) {
    std::vector<float> x(c.n, 0.5f);
    EXPECT_EQ(resample_linear(x, c.from / c.to).size(), c.m) << c.n << " at " << c.from << " to " << c.to;
  }
}

TEST(ResampleLinear, HalfRatioInterleavesMidpointsAndRepeatsTheLast) {
  const std::vector<float> x{0.0f, 1.0f, -1.0f};
  // The positions are 0, 0.5, 1, 1.5, 2 and 2.5; the last has no right neighbour and holds -1.
  EXPECT_THAT(resample_linear(x, 0.5), ::testing::ElementsAre(0.0f, 0.5f, 1.0f, 0.0f, -1.0f, -1.0f));
  EXPECT_THAT(resample_linear(x, 1.0), ::testing::ElementsAre(0.0f, 1.0f, -1.0f));
}

TEST(ResampleLinear, NoOutputForAnEmptyInputOrARatioThatIsNotPositiveAndFinite) {
  // The input has samples, so only the ratio can empty the result.
  const std::vector<float> x(100, 0.25f);
  for (double ratio : {0.0, -0.5, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    EXPECT_TRUE(resample_linear(x, ratio).empty()) << ratio;
  }
  EXPECT_TRUE(resample_linear({}, 0.5).empty());
}

}  // namespace
}  // namespace tavro::speech
