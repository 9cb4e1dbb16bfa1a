// The stream with tiny mask models that answer fixed masks (tools/fixtures/separation_models.py).
#include "separate/stream.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "separate/model.h"
#include "test_paths.h"

namespace tavro::separate {
namespace {

using ::testing::HasSubstr;

std::filesystem::path stream_fixture(const std::string& name) {
  return std::filesystem::path(TAVRO_SEPARATION_FIXTURES) / name;
}

SeparationStream open_stream(const std::string& model, Layout layout = kLayout) {
  auto session = separation_model_load(stream_fixture(model));
  EXPECT_TRUE(session) << (session ? "" : session.error().display());
  auto stream = separation_stream_new(std::move(*session), layout);
  EXPECT_TRUE(stream) << (stream ? "" : stream.error().display());
  return std::move(*stream);
}

// Speech-like test audio: a few partials that glide, and some noise.
std::vector<float> test_audio(std::size_t samples, unsigned seed = 7) {
  std::mt19937 random(seed);
  std::normal_distribution<float> noise(0.0f, 0.05f);
  std::vector<float> out(samples);
  for (std::size_t i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / 16000.0;
    const double f = 180.0 + 40.0 * std::sin(2.0 * std::numbers::pi * 0.7 * t);
    out[i] = static_cast<float>(0.3 * std::sin(2.0 * std::numbers::pi * f * t) +
                                0.15 * std::sin(2.0 * std::numbers::pi * 3.1 * f * t) +
                                0.1 * std::sin(2.0 * std::numbers::pi * 2300.0 * t)) +
             noise(random);
  }
  return out;
}

std::vector<float> tone(std::size_t samples, double hz, double amplitude) {
  std::vector<float> out(samples);
  for (std::size_t i = 0; i < samples; ++i) {
    out[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / 16000.0));
  }
  return out;
}

// The whole output of one stream, fed in blocks of `block` samples (0: all at once), then flushed.
std::vector<float> separate_all(SeparationStream& stream, const std::vector<float>& input, std::size_t block = 0) {
  std::vector<float> out;
  const std::size_t size = block == 0 ? std::max<std::size_t>(input.size(), 1) : block;
  for (std::size_t at = 0; at < input.size(); at += size) {
    const std::size_t n = std::min(size, input.size() - at);
    auto step = separation_step(stream, std::span(input).subspan(at, n), out);
    EXPECT_TRUE(step) << (step ? "" : step.error().display());
  }
  auto flushed = separation_flush(stream, out);
  EXPECT_TRUE(flushed);
  return out;
}

float worst_difference(const std::vector<float>& got, const std::vector<float>& want, float scale) {
  float worst = 0.0f;
  for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
    worst = std::max(worst, std::abs(got[i] - scale * want[i]));
  }
  return worst;
}

TEST(SeparationTiming, FirstOutputComesAfter17389Samples) {
  SeparationStream stream = open_stream("third");
  const std::vector<float> input = test_audio(17389 + 7998);
  std::vector<float> out;
  ASSERT_TRUE(separation_step(stream, std::span(input).first(17388), out));
  EXPECT_TRUE(out.empty());
  ASSERT_TRUE(separation_step(stream, std::span(input).subspan(17388, 1), out));
  EXPECT_EQ(out.size(), 6512u);
  EXPECT_EQ(stream.frames.size(), 172u);
  // The next run comes 86 frames later and releases 86 frames.
  ASSERT_TRUE(separation_step(stream, std::span(input).subspan(17389, 7997), out));
  EXPECT_EQ(out.size(), 6512u);
  ASSERT_TRUE(separation_step(stream, std::span(input).subspan(17389 + 7997, 1), out));
  EXPECT_EQ(out.size(), 6512u + 7998u);
  EXPECT_EQ(stream.samples_in, input.size());
  EXPECT_EQ(stream.samples_out, out.size());
}

TEST(SeparationTiming, TheRingHoldsAtMostTheWindow) {
  SeparationStream stream = open_stream("third");
  const std::vector<float> input = test_audio(16000 * 5);
  std::vector<float> out;
  ASSERT_TRUE(separation_step(stream, input, out));
  EXPECT_EQ(stream.frames.size(), 344u);
  EXPECT_LT(stream.input.size(), 2972u + kHop);  // what no frame needs any more is gone
}

// One block, single samples and odd blocks give the same bits.
TEST(SeparationTiming, BlockSizeDoesNotChangeTheOutput) {
  SeparationStream stream = open_stream("hostile");
  const std::vector<float> input = test_audio(17389 + 9000);
  const std::vector<float> whole = separate_all(stream, input);
  const std::vector<float> single = separate_all(stream, input, 1);
  const std::vector<float> odd = separate_all(stream, input, 511);
  ASSERT_EQ(whole.size(), input.size());
  EXPECT_EQ(single, whole);
  EXPECT_EQ(odd, whole);
}

struct MaskCase {
  const char* model;
  float gain;  // output = gain × input
};

class FixedMasks : public ::testing::TestWithParam<MaskCase> {};

// Each resolution alone rebuilds the input; the three sum; masks that are not finite or not above 0 silence
// their resolution and 2.5 is used as it comes.
TEST_P(FixedMasks, OverlapAddRebuildsTheScaledInput) {
  SeparationStream stream = open_stream(GetParam().model);
  const std::vector<float> input = test_audio(16000 * 3 + 123);
  const std::vector<float> out = separate_all(stream, input);
  ASSERT_EQ(out.size(), input.size());
  EXPECT_LT(worst_difference(out, input, GetParam().gain), 1e-4f * std::max(1.0f, GetParam().gain));
}

INSTANTIATE_TEST_SUITE_P(Models, FixedMasks,
                         ::testing::Values(MaskCase{"third", 1.0f}, MaskCase{"only0", 1.0f}, MaskCase{"only1", 1.0f},
                                           MaskCase{"only2", 1.0f}, MaskCase{"ones", 3.0f}, MaskCase{"hostile", 2.5f},
                                           MaskCase{"infinite", 1.0f}),
                         [](const auto& info) { return std::string(info.param.model); });

TEST(SeparationStream, FlushGivesTheInputLengthForAnyLength) {
  SeparationStream stream = open_stream("third");
  for (std::size_t length : {0u, 1u, 92u, 93u, 6512u, 17388u, 17389u, 17390u, 25387u}) {
    const std::vector<float> input = test_audio(length, static_cast<unsigned>(length));
    const std::vector<float> out = separate_all(stream, input, 1000);
    ASSERT_EQ(out.size(), length);
    EXPECT_LT(worst_difference(out, input, 1.0f), 1e-4f) << length;
  }
}

TEST(SeparationStream, SilenceGivesSilence) {
  SeparationStream stream = open_stream("ones");
  const std::vector<float> out = separate_all(stream, std::vector<float>(20000, 0.0f));
  ASSERT_EQ(out.size(), 20000u);
  for (float sample : out) ASSERT_EQ(sample, 0.0f);
}

// A sample that is not finite counts as 0: it does not turn the seconds around it into NaN.
TEST(SeparationStream, SamplesThatAreNotFiniteCountAsZero) {
  SeparationStream stream = open_stream("third");
  std::vector<float> input = test_audio(30000);
  std::vector<float> cleaned = input;
  input[100] = std::numeric_limits<float>::quiet_NaN();
  input[20000] = std::numeric_limits<float>::infinity();
  cleaned[100] = 0.0f;
  cleaned[20000] = 0.0f;
  const std::vector<float> out = separate_all(stream, input);
  ASSERT_EQ(out.size(), input.size());
  EXPECT_LT(worst_difference(out, cleaned, 1.0f), 1e-4f);
}

// The masks reach the right bins: resolution 2 passes below bin 500 (2,691 Hz) only.
TEST(SeparationStream, MasksApplyPerBin) {
  SeparationStream stream = open_stream("lowpass");
  const std::vector<float> low = tone(40000, 200.0, 0.4);
  const std::vector<float> high = tone(40000, 4000.0, 0.4);
  std::vector<float> input(low.size());
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = low[i] + high[i];
  const std::vector<float> out = separate_all(stream, input);
  ASSERT_EQ(out.size(), input.size());
  // Away from the ends, where the window's edges leak.
  float worst = 0.0f;
  for (std::size_t i = 3000; i + 3000 < out.size(); ++i) worst = std::max(worst, std::abs(out[i] - low[i]));
  EXPECT_LT(worst, 2e-3f);
}

// A small layout runs the model every two frames, so the lead-in is skipped over several runs.
TEST(SeparationStream, OtherLayoutsRebuildTheInputToo) {
  SeparationStream stream = open_stream("third", Layout{.window = 8, .step = 2, .ahead = 2});
  const std::vector<float> input = test_audio(9000);
  std::vector<float> out;
  ASSERT_TRUE(separation_step(stream, std::span(input).first(1486 + 3 * 93), out));
  EXPECT_TRUE(out.empty());  // the first run gave lead-in only
  ASSERT_TRUE(separation_step(stream, std::span(input).subspan(1486 + 3 * 93), out));
  ASSERT_TRUE(separation_flush(stream, out));
  ASSERT_EQ(out.size(), input.size());
  EXPECT_LT(worst_difference(out, input, 1.0f), 1e-4f);
}

// The flush's own push, counted, and not counted as pushed: what separation_flush does with the stream.
std::uint64_t flush_blocks = 0;
SeparateResult<void> counted_flush_push(SeparationStream& stream, std::span<const float> block,
                                        std::vector<float>& out) {
  ++flush_blocks;
  auto step = separation_step(stream, block, out);
  stream.samples_in -= block.size();
  return step;
}

// The flush's bound on its blocks is never reached by a stream that works, whatever its layout and wherever
// the input ends relative to its frames and model runs.
TEST(SeparationStream, AWorkingStreamCatchesUpWithinTheFlushLimit) {
  const Layout layouts[] = {kLayout, Layout{.window = 8, .step = 2, .ahead = 2},
                            Layout{.window = 1, .step = 1, .ahead = 0}, Layout{.window = 10, .step = 1, .ahead = 9},
                            Layout{.window = 10, .step = 9, .ahead = 1}};
  for (const Layout& layout : layouts) {
    SeparationStream stream = open_stream("third", layout);
    for (std::size_t length : {1u, 92u, 93u, 94u, 1486u, 2972u, 6512u, 17388u, 17389u, 17390u, 25387u, 33000u}) {
      SCOPED_TRACE(std::to_string(layout.step) + "/" + std::to_string(layout.ahead) + ", " + std::to_string(length));
      const std::vector<float> input = test_audio(length);
      std::vector<float> out;
      ASSERT_TRUE(separation_step(stream, input, out));
      const std::uint64_t owed = stream.samples_in - stream.samples_out;
      flush_blocks = 0;
      auto flushed = separation_flush(stream, out, counted_flush_push);
      ASSERT_TRUE(flushed) << flushed.error().display();
      EXPECT_EQ(*flushed, owed);
      EXPECT_EQ(out.size(), length);
      EXPECT_LE(flush_blocks, flush_block_limit(owed, layout));
    }
  }
}

// A separator that answers every run but releases nothing would keep a flush going for ever.
TEST(SeparationStream, AFlushThatReleasesNothingStopsAtItsLimit) {
  SeparationStream stream = open_stream("third");
  std::vector<float> out;
  ASSERT_TRUE(separation_step(stream, test_audio(5000), out));
  out = {1.0f};
  flush_blocks = 0;
  auto flushed = separation_flush(stream, out, [](SeparationStream&, std::span<const float>, std::vector<float>&) {
    ++flush_blocks;
    return SeparateResult<void>{};
  });
  ASSERT_FALSE(flushed);
  EXPECT_EQ(flushed.error().display(), "separation model: the stream stopped releasing samples during a flush");
  EXPECT_EQ(flush_blocks, flush_block_limit(5000, kLayout));
  EXPECT_EQ(flush_block_limit(5000, kLayout), 54u + 32u + 86u + 86u);
  EXPECT_EQ(out, std::vector<float>{1.0f});
  EXPECT_EQ(stream.samples_in, 0u);
  EXPECT_EQ(stream.input.size(), 1486u);
}

TEST(SeparationStream, InvalidLayoutsAreRefused) {
  for (Layout layout : {Layout{.window = 10, .step = 0, .ahead = 2}, Layout{.window = 10, .step = 6, .ahead = 5}}) {
    auto session = separation_model_load(stream_fixture("third"));
    ASSERT_TRUE(session);
    auto stream = separation_stream_new(std::move(*session), layout);
    ASSERT_FALSE(stream);
    EXPECT_EQ(stream.error().display(),
              "separation model: invalid layout: step must be above 0 and window at least step + ahead");
  }
}

TEST(SeparationStream, AWrongMaskCountFailsAndAResetRecovers) {
  SeparationStream stream = open_stream("short1");
  const std::vector<float> input = test_audio(17389);
  std::vector<float> out;
  auto step = separation_step(stream, input, out);
  ASSERT_FALSE(step);
  EXPECT_EQ(step.error().display(), "separation model: 176299 mask values for 176300 bins at resolution 1");
  EXPECT_TRUE(out.empty());

  separation_stream_reset(stream);
  EXPECT_EQ(stream.samples_in, 0u);
  EXPECT_EQ(stream.frames_done, 0u);
  EXPECT_EQ(stream.input.size(), 1486u);
  EXPECT_TRUE(separation_step(stream, std::span(input).first(17388), out));  // no model run yet
  EXPECT_FALSE(separation_step(stream, std::span(input).subspan(17388), out));
}

}  // namespace
}  // namespace tavro::separate
