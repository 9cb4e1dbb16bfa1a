/*
 * Checks that separated output stays lined up with its own input through the delay ring, across
 * waiting chunks, errors and bad samples, and that slow work clears the enabled flag. The
 * separators run over small fixture models, and the clock is passed in so that the timing does not
 * depend on the machine.
 */
#include "engine/speakers/separation_step.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/slow_clock.h"
#include "test_paths.h"

namespace tavro::engine {
namespace {

#ifdef TAVRO_SEPARATION_FIXTURES

namespace sep = tavro::separate;

sep::VoiceSeparator separator_for(const char* model, float mix) {
  auto separator = sep::separator_new(std::filesystem::path(TAVRO_SEPARATION_FIXTURES) / model);
  EXPECT_TRUE(separator) << (separator ? "" : separator.error().display());
  separator->mix = mix;
  return std::move(*separator);
}

// `start` shifts the tone by that many samples, which gives a chunk values different from those of
// a tone that starts at 0.
std::vector<float> step_tone(std::size_t count, float start = 0.0f) {
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = 0.3f * std::sin(0.05f * (static_cast<float>(i) + start));
  return samples;
}

// A clock on which every reading is one second after the previous one: each step seems to take a second.
using engine::testing::SlowClock;

TEST(SeparateChunk, AChunkShorterThanTheLookAheadWaitsInTheRing) {
  auto separator = separator_for("third", 0.2f);
  base::ManualClock clock;
  auto out = separate_chunk(separator, step_tone(8000), clock);
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->empty());
  EXPECT_EQ(separator.delay.size(), 8000u);
  EXPECT_TRUE(separator.enabled);
}

TEST(SeparateChunk, EachOutputSampleIsMixedWithItsOwnInputSample) {
  const auto input = step_tone(40000);
  // With a mix of 0 the output is the separation alone, which serves as the reference for the
  // mixed one.
  auto plain = separator_for("third", 0.0f);
  auto mixed = separator_for("third", 0.5f);
  base::ManualClock clock;
  std::vector<float> plain_out;
  std::vector<float> mixed_out;
  for (std::size_t at = 0; at < input.size(); at += 8000) {
    const std::span<const float> chunk(input.data() + at, 8000);
    auto a = separate_chunk(plain, chunk, clock);
    auto b = separate_chunk(mixed, chunk, clock);
    ASSERT_TRUE(a && b);
    plain_out.insert(plain_out.end(), a->begin(), a->end());
    mixed_out.insert(mixed_out.end(), b->begin(), b->end());
  }
  ASSERT_FALSE(plain_out.empty());
  ASSERT_EQ(plain_out.size(), mixed_out.size());
  // One sample leaves the ring for each one that comes out, so the ring holds exactly the input
  // whose output is still to come.
  EXPECT_EQ(plain.delay.size(), input.size() - plain_out.size());
  for (std::size_t k = 0; k < plain_out.size(); k += 97) {
    EXPECT_FLOAT_EQ(mixed_out[k], plain_out[k] + 0.5f * input[k]) << "sample " << k;
  }
}

TEST(SeparateChunk, AnErrorEmptiesTheRingSoTheNextStepLinesUpAgain) {
  auto separator = separator_for("short1", 0.5f);
  base::ManualClock clock;
  // 20000 samples in one chunk are enough to make the model run, and so to make it fail.
  auto failed = separate_chunk(separator, step_tone(20000), clock);
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().message.find("separation model"), std::string::npos) << failed.error().message;
  EXPECT_TRUE(separator.delay.empty());

  // The same separator goes on over a working model: its output mixes from the new chunk's first sample, as a
  // fresh separator's does.
  separator.stream = std::move(separator_for("third", 0.5f).stream);
  auto fresh = separator_for("third", 0.5f);
  // The shifted start makes the chunk differ from the failed tone, so a sample left over in the
  // ring would change the mix.
  const auto chunk = step_tone(24000, 1000.0f);
  auto after = separate_chunk(separator, chunk, clock);
  auto reference = separate_chunk(fresh, chunk, clock);
  ASSERT_TRUE(after && reference);
  ASSERT_FALSE(reference->empty());
  // Exact equality is fair here, since both separators do the same arithmetic on the same samples.
  EXPECT_EQ(*after, *reference);
}

TEST(SeparateChunk, SilenceAndBadSamplesGiveFiniteOutput) {
  auto separator = separator_for("third", 0.2f);
  base::ManualClock clock;
  std::vector<float> input(40000, 0.0f);
  input[100] = std::numeric_limits<float>::quiet_NaN();
  // Sample 30000 opens the fourth chunk of 10000, while the NaN lies inside the first, so the bad
  // values meet the separation at different stages.
  input[30000] = std::numeric_limits<float>::infinity();
  std::size_t produced = 0;
  for (std::size_t at = 0; at < input.size(); at += 10000) {
    auto out = separate_chunk(separator, std::span<const float>(input.data() + at, 10000), clock);
    ASSERT_TRUE(out);
    for (float sample : *out) ASSERT_TRUE(std::isfinite(sample));
    produced += out->size();
  }
  EXPECT_GT(produced, 0u);
}

TEST(SeparateChunk, TooSlowASeparationClearsTheKeepsUpFlag) {
  auto separator = separator_for("third", 0.2f);
  SlowClock clock;  // half a second of audio per second of work, in 5 s windows
  int steps = 0;
  // Each step brings 0.5 s of audio and seems to take 1 s, so a 5 s window fills in 10 steps and
  // two windows in 20. The bound of 40 ends the loop if the flag is never cleared.
  while (separator.enabled && steps < 40) {
    ASSERT_TRUE(separate_chunk(separator, step_tone(8000), clock));
    ++steps;
  }
  EXPECT_FALSE(separator.enabled);
  EXPECT_EQ(steps, 20);  // two slow windows of 5 s
}

#endif

}  // namespace
}  // namespace tavro::engine
