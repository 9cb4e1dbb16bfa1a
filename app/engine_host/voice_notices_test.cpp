#include "engine_host/voice_notices.h"

#include <gtest/gtest.h>

namespace tavro::app::engine_host {
namespace {

using nlohmann::json;

TEST(NoVoiceNotice, BundledTellsTheProgramsOwnVoices) {
  EXPECT_EQ(no_voice_notice("ko-KR"), (json{{"kind", "notice"},
                                            {"notice", "whisper-unavailable"},
                                            {"reason", "whisper-no-voice"},
                                            {"language", "ko-KR"},
                                            {"bundled", true}}));
  EXPECT_EQ(no_voice_notice("en-US")["bundled"], true);
  EXPECT_EQ(no_voice_notice("fr-FR")["bundled"], false);
}

TEST(SpeechHeldNotice, NamesTheDeviceOrNone) {
  EXPECT_EQ(speech_held_notice("Speakers"),
            (json{{"kind", "notice"}, {"notice", "speech-held"}, {"held", true}, {"device", "Speakers"}}));
  EXPECT_EQ(speech_held_notice(std::nullopt),
            (json{{"kind", "notice"}, {"notice", "speech-held"}, {"held", false}, {"device", ""}}));
}

}  // namespace
}  // namespace tavro::app::engine_host
