#include "separate/separator.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "test_paths.h"

namespace tavro::separate {
namespace {

std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(TAVRO_SEPARATION_FIXTURES) / name;
}

std::vector<float> chirp(std::size_t samples) {
  std::vector<float> out(samples);
  for (std::size_t i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / 16000.0;
    out[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * (150.0 + 400.0 * t) * t));
  }
  return out;
}

TEST(VoiceSeparator, StartsAsTheEngineExpects) {
  auto separator = separator_new(fixture("third"));
  ASSERT_TRUE(separator) << separator.error().display();
  EXPECT_EQ(separator->stream.layout, kLayout);
  EXPECT_FLOAT_EQ(separator->mix, 0.2f);
  EXPECT_TRUE(separator->enabled);
  EXPECT_TRUE(separator->delay.empty());
  EXPECT_EQ(separator->pace.slow_windows, 0u);
}

// With masks that keep everything, the output is the input plus a fifth of it, sample for sample.
TEST(VoiceSeparator, MixesTheMatchingInputBackIn) {
  auto separator = separator_new(fixture("third"));
  ASSERT_TRUE(separator);
  const std::vector<float> input = chirp(40000);
  std::vector<float> out;
  for (std::size_t at = 0; at < input.size(); at += 512) {
    ASSERT_TRUE(separator_process(*separator,
                                  std::span(input).subspan(at, std::min<std::size_t>(512, input.size() - at)), out));
    EXPECT_EQ(separator->delay.size(), (at + std::min<std::size_t>(512, input.size() - at)) - out.size());
  }
  auto flushed = separator_flush(*separator, out);
  ASSERT_TRUE(flushed);
  ASSERT_EQ(out.size(), input.size());
  EXPECT_TRUE(separator->delay.empty());
  for (std::size_t i = 0; i < input.size(); ++i) ASSERT_NEAR(out[i], 1.2f * input[i], 1.5e-4f) << i;
}

TEST(VoiceSeparator, AnErrorResetsTheStreamAndTheDelayLine) {
  auto separator = separator_new(fixture("short1"));
  ASSERT_TRUE(separator);
  const std::vector<float> input = chirp(20000);
  std::vector<float> out;
  auto fed = separator_process(*separator, input, out);
  ASSERT_FALSE(fed);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(separator->delay.empty());
  EXPECT_EQ(separator->stream.samples_in, 0u);
}

}  // namespace
}  // namespace tavro::separate
