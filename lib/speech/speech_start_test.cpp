#include "speech/speech_start.h"

#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

TEST(SpeechOutputStart, RefusesWithTheUnsupportedTextWhateverTheVoice) {
  for (const char* language : {"en", "ko-KR", "fr"}) {
    SCOPED_TRACE(language);
    auto started = speech_output_start(VoiceConfig{.language = language});
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().kind, SpeechErrorKind::Unsupported);
    EXPECT_EQ(speech_error_message(started.error()), "no speech synthesizer on this platform yet");
  }
}

}  // namespace
}  // namespace tavro::speech
