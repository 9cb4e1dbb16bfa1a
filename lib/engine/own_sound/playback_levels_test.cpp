#include "engine/own_sound/playback_levels.h"

#include <chrono>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

using namespace std::chrono_literals;

// speech_like: a level curve that moves (a loud and a quiet half in each period), at `gain`.
std::vector<float> speech_like(std::size_t samples, float gain, std::size_t offset = 0, std::size_t half = 2400) {
  std::vector<float> out(samples);
  for (std::size_t i = 0; i < samples; ++i) {
    const float envelope = ((i + offset) / half) % 2 == 0 ? 0.3f : 0.05f;
    out[i] = gain * envelope * std::sin(0.07f * static_cast<float>(i + offset));
  }
  return out;
}

base::Duration samples_time(std::size_t samples) { return std::chrono::microseconds(samples * 1'000'000 / 16'000); }

using Recorder = void (*)(PlaybackLevels&, std::span<const float>, base::SteadyTime);

class Levels : public ::testing::Test {
 protected:
  // play: the reference (or the program's voice) records `audio` in chunks of 512, each ending when its last
  // sample was captured.
  void play(const std::vector<float>& audio, base::SteadyTime from, Recorder record = record_playback_levels) {
    for (std::size_t at = 0; at < audio.size(); at += 512) {
      const std::size_t n = std::min<std::size_t>(512, audio.size() - at);
      record(*levels_, std::span(audio).subspan(at, n), from + samples_time(at + n));
    }
  }

  base::ManualClock clock_;
  std::shared_ptr<PlaybackLevels> levels_ = new_playback_levels(clock_);
};

TEST_F(Levels, LeakedSoundIsFoundHalfAsLoudAndUpTo400MsLater) {
  const base::SteadyTime start = clock_.now() + 10s;
  const std::vector<float> played = speech_like(64'000, 1.0f);
  play(played, start);
  for (const auto delay : {0ms, 150ms, 380ms}) {
    const std::vector<float> heard(played.begin() + 16'000, played.begin() + 48'000);
    const std::vector<float> quieter = [&] {
      std::vector<float> q = heard;
      for (float& s : q) s *= 0.5f;
      return q;
    }();
    EXPECT_TRUE(block_levels(*levels_, quieter, start + samples_time(48'000) + delay)) << delay.count();
  }
  EXPECT_FALSE(block_levels(*levels_, speech_like(32'000, 1.0f, 0, 13'000), start + samples_time(48'000)))
      << "another curve at the same time";
  EXPECT_FALSE(block_levels(*levels_, std::vector<float>(32'000, 0.1f), start + samples_time(48'000)))
      << "a constant microphone level";
}

TEST_F(Levels, TooShortARunOrAReferenceThatDoesNotReachBackIsNoLeak) {
  const base::SteadyTime start = clock_.now() + 10s;
  const std::vector<float> played = speech_like(64'000, 1.0f);
  play(played, start);
  const base::SteadyTime end = start + samples_time(64'000);
  EXPECT_FALSE(block_levels(*levels_, std::span(played).last(19'199), end));
  EXPECT_TRUE(block_levels(*levels_, std::span(played).last(19'200), end));
  EXPECT_FALSE(block_levels(*levels_, std::span(played).last(19'200), end + 2s)) << "the reference has stopped";
  EXPECT_FALSE(block_levels(*levels_, std::span(played).last(19'200), clock_.now() - 1s)) << "before the ring";
  EXPECT_FALSE(block_levels(*levels_, std::span(played).last(19'200), levels_->created + samples_time(19'200)))
      << "within 25 + n blocks of the ring's creation";
}

// The program's own voice. A run too short to compare, by its length or by its sound (a pause at its end is
// no part of it), is leaked when the voice played in the blocks a comparison would read (400 ms before the run
// to 96 ms after it), whatever its curve; a reference session's record keeps the rule that such a run is never
// compared. A run heard past the voice's end is compared with the silence after the voice, where a reference
// session that stopped recording has no record.
TEST_F(Levels, AShortRunIsHeldAgainstTheProgramsOwnVoiceAndALongOneComparedPastItsEnd) {
  struct Case {
    const char* name;
    Recorder record;
    float gain;                // of the 4 s played from `start`
    base::Duration run_start;  // the run heard, from `start`
    std::size_t sound;         // samples: the played sound itself (`echo`) or another curve
    bool echo;
    std::size_t quiet_after;  // samples of silence ending the run
    bool leaked;
  };
  const Case cases[] = {
      {"1 s while the voice plays", record_voice_levels, 1.0f, 2s, 16'000, false, 0, true},
      {"0.3 s while the voice plays", record_voice_levels, 1.0f, 1s, 4'800, false, 0, true},
      {"1 s while a reference session captured", record_playback_levels, 1.0f, 2s, 16'000, false, 0, false},
      {"1 s beginning 300 ms after the voice", record_voice_levels, 1.0f, 4300ms, 16'000, false, 0, true},
      {"1 s beginning 500 ms after the voice", record_voice_levels, 1.0f, 4500ms, 16'000, false, 0, false},
      {"1 s ending 50 ms before the voice", record_voice_levels, 1.0f, -1050ms, 16'000, false, 0, true},
      {"1 s ending 200 ms before the voice", record_voice_levels, 1.0f, -1200ms, 16'000, false, 0, false},
      {"1 s while the voice plays below 0.004", record_voice_levels, 0.003f / 0.3f, 2s, 16'000, false, 0, false},
      {"2 s of another curve while the voice plays", record_voice_levels, 1.0f, 1s, 32'000, false, 0, false},
      {"0.7 s and a pause of 0.6 s while the voice plays", record_voice_levels, 1.0f, 3s, 11'200, false, 9'600, true},
      {"0.7 s and a pause of 0.6 s beside a reference session", record_playback_levels, 1.0f, 3s, 11'200, false, 9'600,
       false},
      {"the voice's last 2 s and a pause of 0.6 s after it", record_voice_levels, 1.0f, 2s, 32'000, true, 9'600, true},
      {"a stopped reference's last 2 s and a pause after it", record_playback_levels, 1.0f, 2s, 32'000, true, 9'600,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    levels_ = new_playback_levels(clock_);
    const base::SteadyTime start = clock_.now() + 10s;
    const std::vector<float> played = speech_like(64'000, c.gain);
    play(played, start, c.record);
    std::vector<float> heard = speech_like(c.sound, 1.0f, 0, 13'000);
    if (c.echo) {
      const auto from = played.begin() + static_cast<std::ptrdiff_t>(16 * (c.run_start / 1ms));
      heard.assign(from, from + static_cast<std::ptrdiff_t>(c.sound));
    }
    heard.resize(c.sound + c.quiet_after, 0.0f);
    EXPECT_EQ(block_levels(*levels_, heard, start + c.run_start + samples_time(heard.size())), c.leaked);
  }
}

TEST_F(Levels, ASilentReferenceNeverLeaks) {
  const base::SteadyTime start = clock_.now() + 10s;
  const std::vector<float> quiet = speech_like(64'000, 0.003f / 0.3f);  // loud half at 0.003 peak
  play(quiet, start);
  EXPECT_FALSE(block_levels(*levels_, std::span(quiet).last(32'000), start + samples_time(64'000)));
}

TEST_F(Levels, RecordingWritesWholeBlocksAndClearsTheBlocksSkipped) {
  const base::SteadyTime start = clock_.now() + 1s;  // block 62.5: the run's blocks are 61 and 62
  record_playback_levels(*levels_, std::vector<float>(300, 0.5f), start);
  ASSERT_TRUE(levels_->last);
  EXPECT_EQ(*levels_->last, 61u) << "one block; the last 44 samples are ignored";
  EXPECT_FLOAT_EQ(levels_->levels[61], 0.5f);
  EXPECT_EQ(levels_->levels[60], 0.0f);

  levels_->levels[100] = 9.0f;  // a stale value from an earlier lap
  record_playback_levels(*levels_, std::vector<float>(256, 0.25f), start + 2s);
  ASSERT_TRUE(levels_->last);
  EXPECT_EQ(*levels_->last, 186u);
  EXPECT_EQ(levels_->levels[100], 0.0f) << "the 124 blocks between read as silence";
  EXPECT_FLOAT_EQ(levels_->levels[186], 0.25f);

  record_playback_levels(*levels_, std::vector<float>(256, 0.75f), start + 500ms);  // late
  EXPECT_EQ(*levels_->last, 186u) << "a late run does not move the end";
  EXPECT_FLOAT_EQ(levels_->levels[92], 0.75f);
  record_playback_levels(*levels_, std::vector<float>(256, 0.75f), clock_.now() - 1s);
  EXPECT_EQ(*levels_->last, 186u) << "an instant before the ring records nothing";
}

TEST_F(Levels, AGapLongerThanTheRingClearsOneLapOnly) {
  record_playback_levels(*levels_, std::vector<float>(256, 0.5f), clock_.now() + 16ms);
  record_playback_levels(*levels_, std::vector<float>(256, 0.5f), clock_.now() + 1000s);
  ASSERT_TRUE(levels_->last);
  EXPECT_EQ(*levels_->last, 62'499u);
  std::size_t loud = 0;
  for (float level : levels_->levels) loud += level > 0.0f;
  EXPECT_EQ(loud, 1u) << "everything but the newest block reads as silence";
}

}  // namespace
}  // namespace tavro::engine
