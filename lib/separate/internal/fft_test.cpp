/*
 * Checks the transform against a DFT summed term by term, then checks that inverting the bins
 * gives the samples back times n. A second test plans and destroys transforms on six threads at
 * once and compares their output, and a third covers lengths that create refuses.
 */
#include "separate/internal/fft.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::separate::internal {
namespace {

class RealFftLengths : public ::testing::TestWithParam<std::size_t> {};

// Against a direct DFT in double precision, and back.
TEST_P(RealFftLengths, MatchesTheDefinitionAndInvertsTimesN) {
  const std::size_t n = GetParam();
  auto fft = RealFft::create(n);
  ASSERT_TRUE(fft) << fft.error().message;
  ASSERT_EQ(fft->bins(), n / 2 + 1);

  std::mt19937 random(static_cast<unsigned>(n));
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> x(n);
  for (float& v : x) v = uniform(random);
  std::vector<std::complex<float>> bins(fft->bins());
  fft->forward(x, bins);
  for (std::size_t k = 0; k < bins.size(); ++k) {
    std::complex<double> want;
    for (std::size_t i = 0; i < n; ++i) {
      // k * i is reduced modulo n before the division: whole turns do not change the angle, and a
      // small angle keeps sine and cosine precise. For n = 743, k = 2 and i = 400, 800 becomes 57.
      want += static_cast<double>(x[i]) *
              std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(k * i % n) / static_cast<double>(n));
    }
    ASSERT_NEAR(bins[k].real(), want.real(), 1e-3) << k;
    ASSERT_NEAR(bins[k].imag(), want.imag(), 1e-3) << k;
  }
  std::vector<float> back(n);
  fft->inverse(bins, back);
  for (std::size_t i = 0; i < n; ++i) ASSERT_NEAR(back[i] / static_cast<float>(n), x[i], 1e-5f) << i;
}

// 743 is odd, so it has no Nyquist bin; 2 is the shortest length create accepts.
INSTANTIATE_TEST_SUITE_P(SeparationLengths, RealFftLengths, ::testing::Values(372, 743, 2972, 2));

// Plans made on several threads at once (the planner is guarded) give the same transform.
TEST(RealFft, PlansOnManyThreadsAtOnce) {
  std::vector<float> x(743);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(i % 13) - 6.0f;
  // One result per thread, so the threads write without a lock; 372 is 743 / 2 + 1.
  std::vector<std::vector<std::complex<float>>> results(6, std::vector<std::complex<float>>(372));
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        auto fft = RealFft::create(743 + (round % 2) * 2229);  // 743 and 2972, made and dropped
        if (fft && fft->size() == 743) fft->forward(x, results[t]);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, results[0]);
}

TEST(RealFft, RefusesLengthsBelowTwo) {
  EXPECT_FALSE(RealFft::create(0));
  EXPECT_FALSE(RealFft::create(1));
}

}  // namespace
}  // namespace tavro::separate::internal
