/*
 * Checks the resampler from outside: table sizes and refusals, then streaming through push and
 * flush, then known signals. The tests build a converter to 16 kHz, push input while outputs
 * gather in one vector, and compare that with a second run or a figure worked out by hand. A
 * resampler keeps history between pushes, so a run that must start fresh uses a new object or
 * follows a flush.
 */
#include "audio/resample.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::audio {
namespace {

struct Sizes {
  // p and q are rate / 16000 in lowest terms: 44100 / 16000 divides by 100 to give 441 / 160, so
  // 160 outputs use up 441 inputs.
  std::uint32_t rate, p, q, h, taps;
};

TEST(ResamplerNew, BuildsThePhaseTableOfEachRate) {
  // In each row taps equals p + 2h: 3 + 2 * 19 = 41 at 48000, 441 + 2 * 17 = 475 at 44100.
  const Sizes table[] = {
      {8000, 1, 2, 7, 15},   {11025, 441, 640, 7, 455}, {22050, 441, 320, 9, 459},
      {24000, 3, 2, 10, 23}, {32000, 2, 1, 13, 28},     {44100, 441, 160, 17, 475},
      {48000, 3, 1, 19, 41}, {96000, 6, 1, 37, 80},     {192000, 12, 1, 73, 158},
  };
  for (const auto& row : table) {
    auto r = resampler_new(row.rate, 16000);
    ASSERT_TRUE(r) << row.rate;
    EXPECT_EQ(r->step(), row.p) << row.rate;
    EXPECT_EQ(r->phase_count(), row.q) << row.rate;
    EXPECT_EQ(r->half_width(), row.h) << row.rate;
    EXPECT_EQ(r->taps(), row.taps) << row.rate;
    for (std::uint32_t k = 0; k < r->phase_count(); ++k) {
      auto taps = r->phase(k);
      // The sum of a phase's taps is its gain for a constant input, so phases with different sums
      // would put a ripple on steady sound.
      EXPECT_NEAR(std::accumulate(taps.begin(), taps.end(), 0.0), 1.0, 0.01) << row.rate << " phase " << k;
    }
  }
}

TEST(ResamplerNew, RefusesUnusableRates) {
  EXPECT_FALSE(resampler_new(0, 16000));
  EXPECT_FALSE(resampler_new(16000, 0));
  // In lowest terms this keeps q = 16000, where the largest q in the table above is 640.
  EXPECT_FALSE(resampler_new(44101, 16000)) << "44101 shares no factor with 16000";
  EXPECT_TRUE(resampler_new(16000, 16000));
}

// Repeatable noise from a fixed seed, by 32-bit arithmetic that wraps around. The top 24 bits fit
// a float exactly and map to -1 up to, but not including, 1.
std::vector<float> noise(std::size_t n) {
  std::vector<float> out(n);
  std::uint32_t x = 12345;
  for (auto& v : out) {
    x = x * 1664525u + 1013904223u;
    v = static_cast<float>(x >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
  }
  return out;
}

TEST(Resampler, EqualRatesPassSamplesThrough) {
  auto r = resampler_new(16000, 16000).value();
  auto in = noise(1000);
  std::vector<float> out;
  resampler_push(r, in, out);
  EXPECT_EQ(out, in);
  resampler_flush(r, out);
  EXPECT_EQ(out.size(), in.size()) << "a flush adds nothing";
}

// No sample is lost or doubled where buffers end, and a flush brings the total to ceil(n q / p).
TEST(Resampler, OutputDoesNotDependOnHowTheInputIsCut) {
  // Not a multiple of any chunk size above 1, so those runs end in a short piece: 4099, 4099, then
  // 1809.
  const std::size_t n = 10007;
  const auto in = noise(n);
  for (std::uint32_t rate : {8000u, 16000u, 22050u, 44100u, 48000u, 96000u}) {
    auto whole = resampler_new(rate, 16000).value();
    std::vector<float> expected;
    resampler_push(whole, in, expected);
    resampler_flush(whole, expected);
    const std::uint64_t q = whole.phase_count(), p = whole.step();
    EXPECT_EQ(expected.size(), (n * q + p - 1) / p) << rate;

    for (std::size_t chunk : {1u, 3u, 160u, 441u, 1024u, 4099u}) {
      auto r = resampler_new(rate, 16000).value();
      std::vector<float> out;
      for (std::size_t at = 0; at < n; at += chunk) {
        resampler_push(r, std::span<const float>(in).subspan(at, std::min(chunk, n - at)), out);
      }
      resampler_flush(r, out);
      EXPECT_EQ(out, expected) << rate << " Hz in chunks of " << chunk;
      // The flush reset it: the same stream again gives the same output.
      std::vector<float> again;
      resampler_push(r, in, again);
      resampler_flush(r, again);
      EXPECT_EQ(again, expected) << rate << " Hz after a flush";
    }
  }
}

// Long pushes run four blocks at a time; pushing one sample at a time never can. Both give the same bits,
// flushes included (a flush's limit can fall inside four blocks).
TEST(Resampler, FourBlocksAtOnceGiveTheBitsOfOneAtATime) {
  auto in = noise(5003);
  // Both zeros are equal under ==, so a lost sign would show only in the memcmp of the bits below.
  in[100] = -0.0f;
  in[2001] = 1e-41f;  // subnormal
  for (std::uint32_t rate : {8000u, 24000u, 44100u, 48000u, 192000u}) {
    auto whole = resampler_new(rate, 16000).value();
    auto single = resampler_new(rate, 16000).value();
    std::vector<float> fast, slow;
    resampler_push(whole, in, fast);
    for (float sample : in) resampler_push(single, std::span<const float>(&sample, 1), slow);
    resampler_flush(whole, fast);
    resampler_flush(single, slow);
    ASSERT_EQ(fast.size(), slow.size()) << rate;
    EXPECT_EQ(std::memcmp(fast.data(), slow.data(), fast.size() * sizeof(float)), 0) << rate;
  }
}

// At 48 kHz the first window spans 19 inputs before its centre and 21 after, so input 22 completes
// it. After 52 inputs, (19 + 52 - 41) / 3 + 1 = 11 outputs are ready and the flush supplies the
// other 7. At 8 kHz, 12 inputs fill 7 + 12 - 15 + 1 = 5 windows of two outputs.
TEST(Resampler, OutputsComeAsSoonAsAWindowIsFull) {
  auto r48 = resampler_new(48000, 16000).value();
  std::vector<float> out;
  resampler_push(r48, std::vector<float>(21, 1.0f), out);
  EXPECT_TRUE(out.empty()) << "19 zeros of history and 21 samples do not fill 41 taps";
  resampler_push(r48, std::vector<float>(1, 1.0f), out);
  EXPECT_EQ(out.size(), 1u);
  resampler_push(r48, std::vector<float>(30, 1.0f), out);
  EXPECT_EQ(out.size(), 11u) << "then one output per 3 inputs";
  resampler_flush(r48, out);
  EXPECT_EQ(out.size(), 18u) << "ceil(52 / 3)";

  auto r8 = resampler_new(8000, 16000).value();
  out.clear();
  resampler_push(r8, std::vector<float>(7, 1.0f), out);
  EXPECT_TRUE(out.empty());
  resampler_push(r8, std::vector<float>(5, 1.0f), out);
  EXPECT_EQ(out.size(), 10u) << "two outputs per input once the 15 taps are filled";
}

TEST(Resampler, AddsNoDelay) {
  // An impulse at input 3m comes out at output m with the centre tap's gain, 0.99 / 3.
  auto r = resampler_new(48000, 16000).value();
  std::vector<float> in(300, 0.0f), out;
  // The peak lands on 150 / 3 = 50 only if the zeros of history centre output 0 on input 0.
  in[150] = 1.0f;
  resampler_push(r, in, out);
  resampler_flush(r, out);
  ASSERT_EQ(out.size(), 100u);
  auto peak = std::max_element(out.begin(), out.end()) - out.begin();
  EXPECT_EQ(peak, 50);
  EXPECT_NEAR(out[50], 0.33f, 1e-6f);
}

TEST(Resampler, ConstantInputSettlesAtItsValue) {
  for (std::uint32_t rate : {48000u, 44100u, 8000u}) {
    auto r = resampler_new(rate, 16000).value();
    std::vector<float> out;
    resampler_push(r, std::vector<float>(rate / 10, 1.0f), out);
    ASSERT_GT(out.size(), 200u);
    for (std::size_t i = 100; i < out.size(); ++i) ASSERT_NEAR(out[i], 1.0f, 2e-3f) << rate << " at " << i;
  }
}

// The strength of `hz` in `x` at 16 kHz: the magnitude of its DFT coefficient, scaled to the amplitude.
double amplitude_at(const std::vector<float>& x, double hz) {
  double re = 0, im = 0;
  for (std::size_t n = 0; n < x.size(); ++n) {
    double a = 2 * std::numbers::pi * hz * static_cast<double>(n) / 16000.0;
    re += x[n] * std::cos(a);
    im -= x[n] * std::sin(a);
  }
  // A tone of amplitude A over whole periods sums to a magnitude of A * n / 2, hence the factor 2
  // / n. hypot drops the tone's phase. An empty x would divide by zero.
  return 2 * std::hypot(re, im) / static_cast<double>(x.size());
}

std::vector<float> tone(std::uint32_t rate, double hz, double amplitude, std::size_t n) {
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  }
  return out;
}

TEST(Resampler, KeepsAToneFrequencyAndLevelAndStopsWhatIsAboveTheBand) {
  for (std::uint32_t rate : {8000u, 22050u, 44100u, 48000u, 96000u}) {
    auto r = resampler_new(rate, 16000).value();
    std::vector<float> out;
    resampler_push(r, tone(rate, 1000, 0.5, rate), out);
    std::vector<float> steady(out.begin() + 400, out.begin() + 400 + 8000);  // half a second, whole periods
    EXPECT_NEAR(amplitude_at(steady, 1000), 0.5, 0.005) << rate;
    // The 8000 samples hold 495 whole periods of 990 Hz and 500 of 1 kHz, so a pure 1 kHz tone
    // adds nothing here.
    EXPECT_LT(amplitude_at(steady, 990), 0.01) << rate << ": the energy sits at 1 kHz";
    double rms = std::sqrt(std::inner_product(steady.begin(), steady.end(), steady.begin(), 0.0) / 8000.0);
    EXPECT_NEAR(rms, 0.5 / std::sqrt(2.0), 0.005) << rate;
  }
  // 10 kHz cannot exist at 16 kHz: it must not fold back into the band.
  auto r = resampler_new(48000, 16000).value();
  std::vector<float> out;
  resampler_push(r, tone(48000, 10000, 0.5, 48000), out);
  std::vector<float> steady(out.begin() + 400, out.begin() + 8400);
  // A full fold would show up as 0.5 at 16 - 10 = 6 kHz; the limit is a hundredth of that, 40 dB
  // down.
  EXPECT_LT(amplitude_at(steady, 6000), 0.005) << "10 kHz would alias to 6 kHz";
}

}  // namespace
}  // namespace tavro::audio
