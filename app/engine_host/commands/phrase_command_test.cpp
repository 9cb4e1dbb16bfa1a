#include "engine_host/commands/phrase_command.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/clock_drive.h"
#include "core/app.h"
#include "core/testing/fake_preview.h"
#include "engine_host/testing/host_app_test.h"
#include "platform/fake/fake_playback.h"
#include "platform/fake/fake_system_voices.h"
#include "speech/speech_start.h"
#include "speech/testing/fake_speech_output.h"
#include "speech/testing/scripted_lines.h"

namespace tavro::app::engine_host {
namespace {

using ::testing::IsEmpty;

// A phrase voice whose start answers what the test says, recording the configurations it was given.
class PhraseTest : public testing::HostAppTest {
 protected:
  SpeechStart start() {
    return [this](const speech::VoiceConfig& config) -> speech::SpeechResult<speech::StartedSpeech> {
      started.push_back(config);
      if (failure) return std::unexpected(*failure);
      return speech::StartedSpeech{.output = output};
    };
  }
  // korean_talk: a talk in Korean heard from the microphone, so that the earphones cannot be the device
  // listened to.
  static settings::Settings korean_talk() {
    settings::Settings settings = settings::settings_default();
    settings.profile = "talk";
    settings.talk_language = "ko";
    settings.source = "mic";
    return settings;
  }
  std::vector<std::string> said() {
    std::vector<std::string> out;
    for (const auto& line : output->said()) out.push_back(line.text);
    return out;
  }

  app::core::testing::FakePreview preview;
  PhraseVoice voice;
  std::vector<speech::VoiceConfig> started;
  std::optional<speech::SpeechError> failure;
  std::shared_ptr<speech::testing::FakeSpeechOutput> output = std::make_shared<speech::testing::FakeSpeechOutput>();
};

TEST(PhraseText, IsTrimmedAndCutAtOneHundredTwentyCharacters) {
  EXPECT_EQ(phrase_text(" \u3000\t "), "");
  EXPECT_EQ(phrase_text("  One moment, please.\n"), "One moment, please.");
  std::string long_phrase;
  for (int i = 0; i < 130; ++i) long_phrase += "가";
  std::string first;
  for (int i = 0; i < 120; ++i) first += "가";
  EXPECT_EQ(phrase_text(" " + long_phrase), first);
}

TEST_F(PhraseTest, ABlankPhraseOrPreviewModeSaysNothing) {
  make(korean_talk());
  EXPECT_EQ(say_phrase_body(*app, "   ", preview, voice, start()), app::core::CommandResult(nullptr));
  preview.enabled = true;
  EXPECT_EQ(say_phrase_body(*app, "I agree.", preview, voice, start()), app::core::CommandResult(nullptr));
  EXPECT_THAT(started, IsEmpty());
}

TEST_F(PhraseTest, APhraseIsSaidCutInThePhrasesLanguageByALocalVoiceAndTheVoiceIsKept) {
  make(korean_talk());
  std::string long_phrase(130, 'a');
  ASSERT_EQ(say_phrase_body(*app, long_phrase, preview, voice, start()), app::core::CommandResult(nullptr));
  ASSERT_TRUE(say_phrase_body(*app, "  잠시만요.  ", preview, voice, start()));
  ASSERT_EQ(started.size(), 1u);  // the second phrase reuses the voice
  EXPECT_EQ(started[0].language, "ko");
  EXPECT_FALSE(started[0].cloud);
  EXPECT_FALSE(started[0].per_speaker);
  EXPECT_EQ(said(), (std::vector<std::string>{std::string(120, 'a'), "잠시만요."}));
}

TEST_F(PhraseTest, EarphonesThatAreTheListenedDeviceRefuseWithSameDevice) {
  settings::Settings settings = korean_talk();
  settings.source = "system";  // the PC's sound is listened to, and no earphones are named
  settings.whisper_device = "";
  make(settings);
  auto said = say_phrase_body(*app, "I agree.", preview, voice, start());
  ASSERT_FALSE(said);
  EXPECT_EQ(said.error().message, "same-device");
  EXPECT_THAT(started, IsEmpty());
}

TEST_F(PhraseTest, StartFailuresBecomeTheirRefusalCodes) {
  struct Case {
    std::string language;
    speech::SpeechError error;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"ko", speech::SpeechError::no_voice("ko"), "no-voice-bundled"},
      {"fi", speech::SpeechError::no_voice("fi"), "no-voice"},
      {"en", speech::SpeechError::device_open({.message = "busy sink", .busy = true}),
       "output: output device would not open: busy sink"},
      {"en", speech::SpeechError::unsupported(), "output: no speech synthesizer on this platform yet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    failure = c.error;
    auto spoken = phrase_speak(voice, speech::VoiceConfig{.language = c.language}, "Spell it", start());
    ASSERT_FALSE(spoken);
    EXPECT_EQ(spoken.error().message, c.code);
  }
  EXPECT_THAT(said(), IsEmpty());
}

TEST_F(PhraseTest, AnotherConfigurationStartsAnotherVoice) {
  ASSERT_TRUE(phrase_speak(voice, speech::VoiceConfig{.language = "en"}, "One", start()));
  ASSERT_TRUE(phrase_speak(voice, speech::VoiceConfig{.language = "en"}, "Two", start()));
  ASSERT_TRUE(phrase_speak(voice, speech::VoiceConfig{.language = "ja"}, "Three", start()));
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1].language, "ja");
}

TEST_F(PhraseTest, TheSpeechQueueReadsThePhraseInTheSystemsVoice) {
  make(korean_talk());
  base::ManualClock clock;
  auto playback = std::make_shared<platform::FakePlayback>(clock);
  playback->set_devices({{.id = "hp", .name = "Headphones", .device_class = platform::DeviceClass::Personal}});
  playback->set_default("hp");
  auto system = std::make_shared<platform::FakeSystemVoices>();
  system->set_voices({{"Heami", {"ko-KR"}, platform::SystemVoiceGender::Female}});
  const speech::SpeechServices services{.playback = playback, .system = system, .korean = {}, .clock = &clock};
  PhraseVoice fresh;
  auto said = say_phrase_body(*app, "잠시만요.", preview, fresh, [&](const speech::VoiceConfig& config) {
    return speech::speech_output_start(config, services);
  });
  ASSERT_TRUE(said) << said.error().message;
  // The engine plays on the fake device as its clock moves.
  ASSERT_TRUE(base::testing::drive_until(clock, std::chrono::milliseconds(10),
                                         [&] { return !system->calls().empty() && !playback->written("hp").empty(); }));
  EXPECT_EQ(system->calls()[0].text, "잠시만요.");
  EXPECT_EQ(system->calls()[0].name, "Heami");
  std::lock_guard lock(fresh.mutex);
  ASSERT_TRUE(fresh.output);
  std::thread closer([&] { fresh.output.reset(); });
  ASSERT_TRUE(
      base::testing::drive_until(clock, std::chrono::milliseconds(10), [&] { return playback->open_now() == 0; }));
  closer.join();
}

}  // namespace
}  // namespace tavro::app::engine_host
