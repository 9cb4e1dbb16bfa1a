#include "engine_host/cloud_speech.h"

#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/log.h"

namespace tavro::app::engine_host {
namespace {

using ::testing::ElementsAre;

class RefusingTokens final : public cloud::VoiceTokenSource {
 public:
  cloud::VoiceTokenResult fetch_voice() override {
    ++fetches;
    return std::unexpected(std::string("token service: unreachable"));
  }
  int fetches = 0;
};

TEST(CloudSpeech, ALineTheCloudVoiceCannotSpeakIsAFailureWithoutAudioAndItsReasonIsLoggedOnce) {
  base::LogCapture log;
  base::ManualClock clock;
  auto tokens = std::make_shared<RefusingTokens>();
  auto voice = cloud_speech_voice(std::make_shared<cloud::CloudVoice>(tokens, cloud::CloudVoiceConfig{}, clock));
  int chunks = 0;
  const auto line = [&] { return voice->speak("Good morning.", "en-US", 1.0, [&](speech::AudioChunk) { ++chunks; }); };
  EXPECT_FALSE(line());
  EXPECT_EQ(chunks, 0);
  EXPECT_EQ(tokens->fetches, 1);
  EXPECT_THAT(log.lines(), ElementsAre("speech: cloud voice: token service: unreachable"));
  // Resting after the failure: the next line fails at once, still without audio, and adds nothing to the log.
  EXPECT_FALSE(line());
  EXPECT_EQ(tokens->fetches, 1);
  EXPECT_EQ(log.lines().size(), 1u);
  // After the rest the same failure again is not logged twice.
  clock.advance(cloud::CloudVoiceConfig{}.rest);
  EXPECT_FALSE(line());
  EXPECT_EQ(tokens->fetches, 2);
  EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
}  // namespace tavro::app::engine_host
