/*
 * Exercises each audio intake step alone, with hand-made batches and with time passed in as plain
 * values, so nothing waits or opens a device. The watch and loss tests are sequences: each call
 * starts from the state the one before it left, so their lines cannot be reordered.
 */
#include "engine/listen/audio_intake.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

// Each chunk is exactly one window of the watch, so the number of chunks equals the number of
// windows closed.
std::vector<std::vector<float>> seconds_of(int seconds, float value) {
  return std::vector<std::vector<float>>(static_cast<std::size_t>(seconds), std::vector<float>(16000, value));
}

TEST(AudioIntake, NonFiniteSamplesBecomeSilence) {
  std::vector<std::vector<float>> batch = {
      {0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()},
      {-std::numeric_limits<float>::infinity()}};
  EXPECT_EQ(clean_samples(batch), 3u);
  EXPECT_EQ(batch, (std::vector<std::vector<float>>{{0.5f, 0.0f, 0.0f}, {0.0f}}));
  EXPECT_EQ(chunk_level(batch[0]), chunk_level(std::vector<float>{0.5f, 0.0f, 0.0f}));
}

TEST(AudioIntake, TheBatchLimitIsNeverBelow63) {
  EXPECT_EQ(batch_limit(0), 63u);
  EXPECT_EQ(batch_limit(63), 63u);
  EXPECT_EQ(batch_limit(64), 64u);
  EXPECT_EQ(batch_limit(200), 200u);
}

TEST(AudioIntake, TheLevelMapsMinus55To0AndMinus20To1AndOnlyRises) {
  // A constant amplitude a has mean square a², so 10·log10(a²) equals 20·log10(a) and the chunk
  // sits at `db`, up to float rounding.
  const auto at_db = [](double db) { return std::vector<float>(512, static_cast<float>(std::pow(10.0, db / 20.0))); };
  EXPECT_EQ(chunk_level(at_db(-60)), 0.0f);
  EXPECT_NEAR(chunk_level(at_db(-55)), 0.0f, 1e-4);
  // Halfway up the scale: (−37.5 + 55) / 35 = 0.5.
  EXPECT_NEAR(chunk_level(at_db(-37.5)), 0.5f, 1e-4);
  EXPECT_EQ(chunk_level(at_db(-10)), 1.0f);
  EXPECT_EQ(chunk_level(std::vector<float>(512, 0.0f)), 0.0f);
  EXPECT_EQ(chunk_level({}), 0.0f);

  std::atomic<std::uint32_t> slot{0};
  level_raise(slot, 0.5f);
  level_raise(slot, 0.25f);
  EXPECT_EQ(level_read(slot), 0.5f);
  level_raise(slot, 0.75f);
  EXPECT_EQ(level_read(slot), 0.75f);
}

TEST(AudioIntake, SilenceIsReportedAfter20SecondsAtFirstAnd60OnceSoundWasHeard) {
  NoSoundWatch watch;
  EXPECT_TRUE(no_sound_feed(watch, seconds_of(19, 0.0f)).empty());
  auto notices = no_sound_feed(watch, seconds_of(1, 0.0f));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], (Notice{Notice::NoSound{.silent = true, .seconds = 20}}));

  notices = no_sound_feed(watch, seconds_of(1, 0.0001f));  // exactly the threshold is sound
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], (Notice{Notice::NoSound{.silent = false, .seconds = 0}}));
  // Sound has been heard by now, so the limit is 60 windows and 59 stay quiet.
  EXPECT_TRUE(no_sound_feed(watch, seconds_of(59, 0.0f)).empty());
  notices = no_sound_feed(watch, seconds_of(1, 0.0f));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], (Notice{Notice::NoSound{.silent = true, .seconds = 60}}));

  EXPECT_EQ(no_sound_restart(watch), (Notice{Notice::NoSound{.silent = false, .seconds = 0}}));
  // The first restart went back to Watching, so there is no shown notice left to take back.
  EXPECT_FALSE(no_sound_restart(watch));
  NoSoundWatch off{.mode = NoSoundWatch::Mode::Off};
  EXPECT_TRUE(no_sound_feed(off, seconds_of(30, 0.0f)).empty());
}

TEST(AudioIntake, LostAudioIsReportedAtMostEvery10SecondsWithEverythingSinceTheLastNotice) {
  const base::SteadyTime t0{};
  LostAudio lost;
  EXPECT_FALSE(lost_audio_check(lost, 0, t0));
  EXPECT_EQ(lost_audio_check(lost, 3, t0), (Notice{Notice::AudioDropped{.frames = 3}}));
  EXPECT_FALSE(lost_audio_check(lost, 5, t0 + std::chrono::seconds(9)));
  // The first notice left the baseline at 3 and the call at 9 s did not move it, so 8 − 3 = 5
  // blocks are reported.
  EXPECT_EQ(lost_audio_check(lost, 8, t0 + std::chrono::seconds(10)), (Notice{Notice::AudioDropped{.frames = 5}}));
  // The 10 s have passed, but the total still equals the baseline.
  EXPECT_FALSE(lost_audio_check(lost, 8, t0 + std::chrono::seconds(30)));
}

}  // namespace
}  // namespace tavro::engine
