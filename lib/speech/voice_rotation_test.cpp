/*
 * Checks the rotation at two levels: the class built directly from a list, for the arithmetic of
 * labels and moves, and voice_rotation_new, for the order of the list, the two-voice minimum and
 * the language match. The first group tells voices apart by name, the second by id or position.
 */
#include "speech/voice_rotation.h"

#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

std::vector<VoiceEntry> three_voices() { return {{.name = "Aria"}, {.name = "Ben"}, {.name = "Chloe"}}; }

TEST(VoiceRotation, ASpeakerTakesTheVoiceOfItsLabelRoundRobin) {
  const VoiceRotation rotation("en", three_voices());
  struct Case {
    std::uint32_t speaker;
    const char* voice;
  };
  // The largest label shows that the arithmetic does not overflow: 4294967295 - 1 = 4294967294,
  // which leaves 2 modulo 3, so Chloe.
  for (const Case& c : {Case{0, "Aria"}, Case{1, "Aria"}, Case{2, "Ben"}, Case{3, "Chloe"}, Case{4, "Aria"},
                        Case{5, "Ben"}, Case{4294967295u, "Chloe"}}) {
    ASSERT_TRUE(rotation.voice_for(c.speaker)) << c.speaker;
    EXPECT_EQ(rotation.voice_for(c.speaker)->name, c.voice) << c.speaker;
  }
}

TEST(VoiceRotation, MovingASpeakerOnIsRememberedForItAlone) {
  VoiceRotation rotation("en", three_voices());
  // Speaker 5 starts at (5 - 1) mod 3 = 1, so its first move lands on position 2.
  EXPECT_EQ(rotation.voice_next(5)->name, "Chloe");
  EXPECT_EQ(rotation.voice_for(5)->name, "Chloe");
  EXPECT_EQ(rotation.voice_for(2)->name, "Ben");    // the same first voice, not moved
  EXPECT_EQ(rotation.voice_next(5)->name, "Aria");  // wraps round
  EXPECT_EQ(rotation.voice_next(5)->name, "Ben");
  EXPECT_EQ(rotation.voice_for(5)->name, "Ben");
}

TEST(VoiceRotation, ARotationWithoutVoicesAnswersNone) {
  // An empty list must be answered before the modulo, which would divide by zero.
  VoiceRotation rotation("en", {});
  EXPECT_EQ(rotation.voice_for(1), std::nullopt);
  EXPECT_EQ(rotation.voice_next(1), std::nullopt);
}

TEST(VoiceRotation, OneVoiceStaysTheSame) {
  VoiceRotation rotation("en", {{.name = "Aria"}});
  // Speaker 7 is at 6 mod 1 = 0, and (0 + 1) mod 1 is 0 again.
  EXPECT_EQ(rotation.voice_next(7)->name, "Aria");
  EXPECT_EQ(rotation.voice_for(7)->name, "Aria");
}

TEST(VoiceRotation, SpeakersMovedFromSeveralThreadsEachEndOnAVoice) {
  VoiceRotation rotation("en", three_voices());
  std::vector<std::thread> threads;
  for (std::uint32_t speaker = 1; speaker <= 4; ++speaker) {
    // Each thread moves a speaker of its own, so the threads contend for the shared map while each
    // speaker's end position stays predictable. Speakers 1 and 4 start on the same voice but are
    // remembered separately.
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

namespace tavro::speech {
namespace {

std::vector<std::string> ids_of(const VoiceRotation& rotation) {
  std::vector<std::string> ids;
  for (const VoiceEntry& entry : rotation.voices()) ids.push_back(entry.id);
  return ids;
}

TEST(VoiceRotationNew, PutsTheChosenVoiceFirstThenBuiltInVoicesOfTheOtherGender) {
  // The input mixes system and built-in voices and genders, so that each sort rule has to move
  // something.
  const std::vector<VoiceEntry> voices = {
      {.id = "system:Anna", .system = true, .gender = VoiceGender::Female},
      {.id = "af_heart", .gender = VoiceGender::Female},
      {.id = "af_bella", .gender = VoiceGender::Female},
      {.id = "am_adam", .gender = VoiceGender::Male},
      {.id = "x", .gender = VoiceGender::Unknown},
      {.id = "system:Ben", .system = true, .gender = VoiceGender::Male},
  };
  // With af_bella chosen, the built-in voices of another gender come first in input order
  // (am_adam, x), then the female af_heart, then the system voices by the same rule (system:Ben,
  // system:Anna).
  const struct {
    const char* name;
    std::optional<std::string_view> chosen;
    std::vector<std::string> order;
  } cases[] = {
      {"a female built-in voice chosen",
       "af_bella",
       {"af_bella", "am_adam", "x", "af_heart", "system:Ben", "system:Anna"}},
      {"no voice chosen: the first",
       std::nullopt,
       {"system:Anna", "am_adam", "x", "af_heart", "af_bella", "system:Ben"}},
      {"an unknown id: the first", "zz", {"system:Anna", "am_adam", "x", "af_heart", "af_bella", "system:Ben"}},
      {"a chosen voice of unknown gender keeps the order",
       "x",
       {"x", "af_heart", "af_bella", "am_adam", "system:Anna", "system:Ben"}},
  };
  for (const auto& c : cases) {
    // The list is passed by value, so each case starts from the same unsorted voices.
    auto rotation = voice_rotation_new("EN-us", voices, c.chosen);
    ASSERT_TRUE(rotation) << c.name;
    EXPECT_EQ(ids_of(*rotation), c.order) << c.name;
    EXPECT_EQ(rotation->language(), "en");
  }
}

TEST(VoiceRotationNew, NeedsTwoVoices) {
  EXPECT_EQ(voice_rotation_new("en", {}, std::nullopt), nullptr);
  // A single voice gives no rotation even when it is the chosen one.
  EXPECT_EQ(voice_rotation_new("en", {{.id = "af_heart"}}, "af_heart"), nullptr);
}

TEST(VoiceRotationNew, MatchesTheLanguageByItsPrimarySubtag) {
  auto rotation = voice_rotation_new("zh-Hans-CN", {{.id = "a"}, {.id = "b"}}, std::nullopt);
  ASSERT_TRUE(rotation);
  for (const char* tag : {"zh", "ZH_tw", "zh-Hant"}) EXPECT_TRUE(rotation->voice_rotation_matches(tag)) << tag;
  // Subtags are compared whole: "zho" starts with "zh" but is another key, and an empty tag gives
  // an empty key.
  for (const char* tag : {"ja", "", "zho"}) EXPECT_FALSE(rotation->voice_rotation_matches(tag)) << tag;
}

TEST(VoiceRotationNew, SpeakerSevenOfThreeVoices) {
  auto rotation = voice_rotation_new("en", {{.id = "a"}, {.id = "b"}, {.id = "c"}}, std::nullopt);
  ASSERT_TRUE(rotation);
  // (7 - 1) mod 3 = 0; the move below takes speaker 7 to 1 and leaves speaker 0 at position 0.
  EXPECT_EQ(rotation->voice_index_for(7), 0u);
  ASSERT_TRUE(rotation->voice_next(7));
  EXPECT_EQ(rotation->voice_index_for(7), 1u);
  EXPECT_EQ(rotation->voice_index_for(0), 0u);
}

}  // namespace
}  // namespace tavro::speech
