// The music test on speech from espeak-ng, alone and with held notes, noise or a second talker under it.
#include "engine/stretches/music_bed.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/music_audio.h"
#include "vad/testing/speech.h"

namespace tavro::engine {
namespace {

using testing::held_notes;
using testing::lay_under;

std::vector<float> noise(std::size_t n, float level) {
  std::mt19937 random(1);
  std::normal_distribution<float> normal(0.0f, level);
  std::vector<float> out(n);
  for (float& sample : out) sample = normal(random);
  return out;
}

TEST(MusicUnderSpeech, HeldNotesUnderSpeechAreMusicAndNoiseOrASecondTalkerAreNot) {
  auto speech = vad::testing::spoken_samples("We shipped the new release on Friday and the customers are happy.",
                                             {.lead_s = 0.0, .tail_s = 0.0});
  if (!speech) GTEST_SKIP() << speech.error().message;
  auto second = vad::testing::spoken_samples("Yesterday the team met in the big room to plan the next weeks.",
                                             {.lead_s = 0.0, .tail_s = 0.0, .voice = "en+f3"});
  if (!second) GTEST_SKIP() << second.error().message;
  const std::size_t n = speech->size();
  struct Case {
    const char* name;
    std::vector<float> under;
    bool music;
  };
  const Case cases[] = {
      {"speech alone", {}, false},
      {"a soft chord", held_notes(n, {261.63, 329.63, 392.0}, 0.02f), true},
      {"a loud chord", held_notes(n, {261.63, 329.63, 392.0}, 0.15f), true},
      {"one held note", held_notes(n, {196.0}, 0.05f), true},
      {"noise", noise(n, 0.05f), false},
      {"a second talker", *second, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> audio = *speech;
    lay_under(audio, c.under);
    EXPECT_EQ(music_under_speech(audio), c.music);
  }
}

TEST(MusicUnderSpeech, UnderASecondOrInSilenceThereIsNone) {
  EXPECT_FALSE(music_under_speech(held_notes(15'000, {261.63, 329.63, 392.0}, 0.1f))) << "under 20 frames";
  EXPECT_TRUE(music_under_speech(held_notes(32'000, {261.63, 329.63, 392.0}, 0.1f))) << "music alone";
  EXPECT_FALSE(music_under_speech(std::vector<float>(32'000, 0.0f)));
  EXPECT_FALSE(music_under_speech({}));
}

}  // namespace
}  // namespace tavro::engine
