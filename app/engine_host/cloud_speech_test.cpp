#include "engine_host/cloud_speech.h"

#include <memory>

#include <gtest/gtest.h>

namespace tavro::app::engine_host {
namespace {

class RefusingTokens final : public cloud::VoiceTokenSource {
 public:
  cloud::VoiceTokenResult fetch_voice() override {
    ++fetches;
    return std::unexpected(std::string("token service: unreachable"));
  }
  int fetches = 0;
};

TEST(CloudSpeech, ALineTheCloudVoiceCannotSpeakIsAFailureWithoutAudio) {
  auto tokens = std::make_shared<RefusingTokens>();
  auto voice = cloud_speech_voice(std::make_shared<cloud::CloudVoice>(tokens, cloud::CloudVoiceConfig{}));
  int chunks = 0;
  EXPECT_FALSE(voice->speak("Good morning.", "en-US", 1.0, [&](speech::AudioChunk) { ++chunks; }));
  EXPECT_EQ(chunks, 0);
  EXPECT_EQ(tokens->fetches, 1);
  // Resting after the failure: the next line fails at once, still without audio.
  EXPECT_FALSE(voice->speak("Good morning.", "en-US", 1.0, [&](speech::AudioChunk) { ++chunks; }));
  EXPECT_EQ(tokens->fetches, 1);
}

}  // namespace
}  // namespace tavro::app::engine_host
