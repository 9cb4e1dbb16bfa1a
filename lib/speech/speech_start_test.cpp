/*
 * Checks how speech output starts: which requests are refused and with which error, and what a
 * started output holds and does. The fixture sets up a fake playback with one device and a fake
 * system with four voices, and the tests hand both to speech_output_start through
 * speech_services(). They then look at the returned error or rotation, and at what the fakes
 * recorded: open outputs, voice calls and written audio.
 */
#include "speech/speech_start.h"

#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fake/fake_system_voices.h"
#include "speech/testing/fake_output.h"
#include "speech/testing/scripted_lines.h"

namespace tavro::speech {
namespace {

using platform::SystemVoiceGender;

class SpeechOutputStartTest : public testing::FakeOutputTest {
 protected:
  SpeechOutputStartTest() {
    playback->set_devices({testing::fake_device("hp", "Headphones", platform::DeviceClass::Personal)});
    playback->set_default("hp");
    // Three of these voices match English and one matches Korean. The tests rely on those counts
    // and on the order: Anna, the first English voice, reads when no voice is configured.
    system->set_voices({{"Anna", {"en-US"}, SystemVoiceGender::Female},
                        {"Ben", {"en-GB"}, SystemVoiceGender::Male},
                        {"Carl", {"en"}, SystemVoiceGender::Male},
                        {"Heami", {"ko-KR"}, SystemVoiceGender::Female}});
  }

  SpeechServices speech_services() { return {.playback = playback, .system = system, .korean = {}, .clock = &clock}; }

  std::shared_ptr<platform::FakeSystemVoices> system = std::make_shared<platform::FakeSystemVoices>();
};

class NullCloud final : public CloudSynthesizer {
 public:
  bool speak(std::string_view, std::string_view, double, const ChunkSink&) override { return false; }
};

TEST_F(SpeechOutputStartTest, RefusesALanguageNoVoiceSpeaksUnlessACloudVoiceReadsIt) {
  auto french = speech_output_start({.language = "fr-FR"}, speech_services());
  ASSERT_FALSE(french);
  EXPECT_EQ(french.error(), SpeechError::no_voice("fr-FR"));
  EXPECT_EQ(playback->open_now(), 0u) << "nothing is left running";
  EXPECT_TRUE(speech_output_start({.language = "fr-FR", .cloud = std::make_shared<NullCloud>()}, speech_services()));
  // From here the listing itself fails, so the start reports a synthesis error with the system's
  // text instead of no_voice.
  system->fail_voices(Error{ErrorKind::Internal, "no espeak"});
  auto listing = speech_output_start({.language = "en"}, speech_services());
  ASSERT_FALSE(listing);
  EXPECT_EQ(listing.error(), SpeechError::synthesis("no espeak"));
}

TEST_F(SpeechOutputStartTest, PassesOnTheDevicesError) {
  auto started = speech_output_start({.language = "en", .device = "Loudspeakers"}, speech_services());
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().kind, SpeechErrorKind::Device);
  EXPECT_EQ(started.error().display(), "output device: no output device named like \"loudspeakers\"");
}

TEST_F(SpeechOutputStartTest, GivesEachSpeakerAVoiceOnlyWhenTheLanguageHasTwo) {
  // Ben leads because he is the configured voice, and Anna passes Carl because her gender differs
  // from Ben's. The tag en-US counts as en, so the en-GB and en voices join in, which makes three.
  auto english = speech_output_start({.language = "en-US", .voices = {{"en", "system:Ben"}}, .per_speaker = true},
                                     speech_services());
  ASSERT_TRUE(english);
  ASSERT_TRUE(english->rotation);
  EXPECT_EQ(english->rotation->language(), "en");
  ASSERT_EQ(english->rotation->voices().size(), 3u);
  EXPECT_EQ(english->rotation->voices()[0].name, "Ben");
  EXPECT_EQ(english->rotation->voices()[1].name, "Anna") << "the other gender first";
  // Heami is the one Korean voice, so the start succeeds but has no rotation, even with
  // per_speaker set.
  auto korean = speech_output_start({.language = "ko", .per_speaker = true}, speech_services());
  ASSERT_TRUE(korean);
  EXPECT_EQ(korean->rotation, nullptr);
  auto one = speech_output_start({.language = "en"}, speech_services());
  ASSERT_TRUE(one);
  EXPECT_EQ(one->rotation, nullptr) << "no rotation without per_speaker";
}

TEST_F(SpeechOutputStartTest, ALineIsReadInTheSystemVoiceAndPlayed) {
  auto started = speech_output_start({.language = "en", .device = "headphones"}, speech_services());
  ASSERT_TRUE(started) << started.error().display();
  started->output->speech_output_say("Good morning.", "en", 1);
  // The counter is awaited before the calls are read. ASSERT_TRUE inside the lambda leaves only
  // the lambda, so the size check below is what keeps calls()[0] from being indexed when nothing
  // was read.
  with_time([&] { ASSERT_TRUE(testing::eventually([&] { return started->counters->read.load() == 1; })); });
  ASSERT_EQ(system->calls().size(), 1u);
  EXPECT_EQ(system->calls()[0].name, "Anna");
  EXPECT_EQ(system->calls()[0].text, "Good morning.");
  EXPECT_FALSE(playback->written("hp").empty());
  started->output.reset();
  EXPECT_EQ(playback->open_now(), 0u) << "closing the queue closes the output";
}

}  // namespace
}  // namespace tavro::speech
