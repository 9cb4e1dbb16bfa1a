#include "cloud/voice/voice_token.h"

#include <gtest/gtest.h>

namespace tavro::cloud {
namespace {

using nlohmann::json;

const json kAnswer = {{"token", "t"},
                      {"endpoint", "wss://tts.example"},
                      {"model", "m"},
                      {"lifetime", 300u},
                      {"voices", {{"en", "voiceEn"}, {"ko", "bad/voice"}, {"ja", 3}}}};

TEST(VoiceTokenOf, ReadsTheGrantAndKeepsOnlyUsableVoices) {
  auto grant = voice_token_of(kAnswer);
  ASSERT_TRUE(grant) << grant.error();
  EXPECT_EQ(
      *grant,
      (VoiceToken{
          .token = "t", .endpoint = "wss://tts.example", .model = "m", .voices = {{"en", "voiceEn"}}, .seconds = 300}));
  json without = kAnswer;
  without.erase("voices");
  ASSERT_TRUE(voice_token_of(without));
  EXPECT_TRUE(voice_token_of(without)->voices.empty());
}

TEST(VoiceTokenOf, NamesTheMemberThatIsMissingOrMistyped) {
  const std::pair<const char*, json> cases[] = {
      {"token", nullptr}, {"endpoint", 7}, {"model", json::array()}, {"lifetime", -1}, {"voices", "en=v"},
  };
  for (const auto& [field, value] : cases) {
    json answer = kAnswer;
    if (value.is_null()) {
      answer.erase(field);
    } else {
      answer[field] = value;
    }
    auto grant = voice_token_of(answer);
    ASSERT_FALSE(grant) << field;
    EXPECT_EQ(grant.error(), "token source: the answer's " + std::string(field) + " is missing or not valid");
  }
  EXPECT_EQ(voice_token_of(json::array()).error(), "token source: the answer is not a JSON object");
}

}  // namespace
}  // namespace tavro::cloud
