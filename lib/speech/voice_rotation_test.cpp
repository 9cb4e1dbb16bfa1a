#include "speech/voice_rotation.h"

#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

std::vector<VoiceEntry> three_voices() { return {{.name = "Aria"}, {.name = "Ben"}, {.name = "Chloe"}}; }

TEST(VoiceRotation, ASpeakerTakesTheVoiceOfItsLabelRoundRobin) {
  const VoiceRotation rotation(three_voices());
  struct Case {
    std::uint32_t speaker;
    const char* voice;
  };
  for (const Case& c : {Case{0, "Aria"}, Case{1, "Aria"}, Case{2, "Ben"}, Case{3, "Chloe"}, Case{4, "Aria"},
                        Case{5, "Ben"}, Case{4294967295u, "Chloe"}}) {
    ASSERT_TRUE(rotation.voice_for(c.speaker)) << c.speaker;
    EXPECT_EQ(rotation.voice_for(c.speaker)->name, c.voice) << c.speaker;
  }
}

TEST(VoiceRotation, MovingASpeakerOnIsRememberedForItAlone) {
  VoiceRotation rotation(three_voices());
  EXPECT_EQ(rotation.voice_next(5)->name, "Chloe");
  EXPECT_EQ(rotation.voice_for(5)->name, "Chloe");
  EXPECT_EQ(rotation.voice_for(2)->name, "Ben");    // the same first voice, not moved
  EXPECT_EQ(rotation.voice_next(5)->name, "Aria");  // wraps round
  EXPECT_EQ(rotation.voice_next(5)->name, "Ben");
  EXPECT_EQ(rotation.voice_for(5)->name, "Ben");
}

TEST(VoiceRotation, ARotationWithoutVoicesAnswersNone) {
  VoiceRotation rotation({});
  EXPECT_EQ(rotation.voice_for(1), std::nullopt);
  EXPECT_EQ(rotation.voice_next(1), std::nullopt);
}

TEST(VoiceRotation, OneVoiceStaysTheSame) {
  VoiceRotation rotation({{.name = "Aria"}});
  EXPECT_EQ(rotation.voice_next(7)->name, "Aria");
  EXPECT_EQ(rotation.voice_for(7)->name, "Aria");
}

TEST(VoiceRotation, SpeakersMovedFromSeveralThreadsEachEndOnAVoice) {
  VoiceRotation rotation(three_voices());
  std::vector<std::thread> threads;
  for (std::uint32_t speaker = 1; speaker <= 4; ++speaker) {
    threads.emplace_back([&rotation, speaker] {
      for (int i = 0; i < 300; ++i) (void)rotation.voice_next(speaker);
    });
  }
  for (auto& thread : threads) thread.join();
  // 300 moves of a three-voice round come back to where each speaker started.
  EXPECT_EQ(rotation.voice_for(1)->name, "Aria");
  EXPECT_EQ(rotation.voice_for(4)->name, "Aria");
}

}  // namespace
}  // namespace tavro::speech
