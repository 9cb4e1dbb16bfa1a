/*
 * Checks both float-to-PCM conversions and the way back against worked values. The encoders return
 * bytes, so the tables decode them through one helper and compare whole samples, while separate
 * checks pin the byte order itself. Both encoder tables hold 0.5 and -0.5, where truncating and
 * rounding part.
 */
#include "cloud/pcm16.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::cloud {
namespace {

// The bytes widen to int before the shift, so the high byte survives: 0x01 and 0x80 give 0x8001,
// which is -32767. `bytes` must hold at least 2 * i + 2 entries.
std::int16_t sample_at(const std::vector<std::uint8_t>& bytes, std::size_t i) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
}

TEST(FloatToPcm16, ClampsScalesAndTruncates) {
  struct Case {
    float in;
    std::int16_t out;
  };
  const std::vector<Case> cases = {
      {1.0f, 32767},
      {-1.0f, -32767},  // never -32768
      {1.5f, 32767},
      {-1.5f, -32767},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 32767},
      {-std::numeric_limits<float>::infinity(), -32767},
      {0.5f, 16383},    // 16383.5 truncated toward zero
      {-0.5f, -16383},  // toward zero, not down
      {0.0f, 0},
      {1e-6f, 0},
  };
  for (const Case& c : cases) {
    const auto bytes = float_to_pcm16(std::vector<float>{c.in});
    // Stops the test on a wrong size, since sample_at reads both bytes without a bounds check.
    ASSERT_EQ(bytes.size(), 2u);
    EXPECT_EQ(sample_at(bytes, 0), c.out) << c.in;
  }
}

TEST(Pcm16Le, RoundsHalfAwayFromZeroWhereTheTruncatingFormLeansToZero) {
  struct Case {
    float in;
    std::int16_t out;
  };
  const std::vector<Case> cases = {
      {1.5f, 32767}, {-1.5f, -32767}, {0.5f, 16384}, {-0.5f, -16384},
      {1.0f, 32767}, {-1.0f, -32767}, {0.0f, 0},     {std::numeric_limits<float>::quiet_NaN(), 0},
      {0.25f, 8192},  // 8191.75
  };
  for (const Case& c : cases) {
    const auto bytes = pcm16_le(std::vector<float>{c.in});
    ASSERT_EQ(bytes.size(), 2u);
    EXPECT_EQ(sample_at(bytes, 0), c.out) << c.in;
  }
  EXPECT_EQ(pcm16_le(std::vector<float>{1.0f, -1.0f}), (std::vector<std::uint8_t>{0xff, 0x7f, 0x01, 0x80}));
}

TEST(FloatToPcm16, WritesTwoBytesPerSampleLowByteFirst) {
  const auto bytes = float_to_pcm16(std::vector<float>{1.0f, -1.0f, 0.0f});
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xff, 0x7f, 0x01, 0x80, 0x00, 0x00}));
  EXPECT_TRUE(float_to_pcm16({}).empty());
}

TEST(Pcm16ToFloat, ScalesByTwoToTheMinusFifteen) {
  // Each expected value is a multiple of 2^-15 that a float holds exactly, so plain equality is
  // enough.
  const auto out = pcm16_to_float(std::vector<std::int16_t>{-32768, 32767, 0, 1, -1, 16384});
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0], -1.0f);  // exactly
  EXPECT_EQ(out[1], 0.999969482421875f);
  EXPECT_EQ(out[2], 0.0f);
  EXPECT_EQ(out[3], 0.000030517578125f);
  EXPECT_EQ(out[4], -0.000030517578125f);
  EXPECT_EQ(out[5], 0.5f);
}

}  // namespace
}  // namespace tavro::cloud
