/*
 * Checks how a quick phrase is cut, refused, said and how its voice is kept, reused and let go.
 * Most tests pass a start function that records each configuration it is given and hands out one
 * fake output, so the size of `started` tells a reused voice from a new one and said() tells what
 * reached it. Idle time runs on the fixture's clock, which moves only when a test advances it. The
 * last tests replace the start function: with an output that is slow to end, with the speech
 * engine on fake devices, and with the engine on a PulseAudio daemon.
 */
#include "engine_host/commands/phrase_command.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/clock_drive.h"
#include "base/testing/eventually.h"
#include "core/app.h"
#include "core/testing/fake_preview.h"
#include "engine_host/testing/host_app_test.h"
#include "platform/fake/fake_playback.h"
#include "platform/fake/fake_system_voices.h"
#include "platform/linux/espeak_voices.h"
#include "platform/linux/pulse_audio.h"
#include "platform/linux/pulse_playback.h"
#include "platform/linux/pulse_test_daemon.h"
#include "speech/speech_start.h"
#include "speech/testing/fake_speech_output.h"
#include "speech/testing/pulse_monitor.h"
#include "speech/testing/scripted_lines.h"

namespace tavro::app::engine_host {
namespace {

using ::testing::IsEmpty;

// A phrase voice whose start answers what the test says, recording the configurations it was given.
class PhraseTest : public testing::HostAppTest {
 protected:
  // The lambda holds `this` and reads `failure` and `output` when it is called, so a test can
  // switch between failing and working starts from one phrase to the next.
  SpeechStart start() {
    return [this](const speech::VoiceConfig& config) -> speech::SpeechResult<speech::StartedSpeech> {
      // Recorded before the failure check, so failed starts are counted in `started` too.
      started.push_back(config);
      if (failure) return std::unexpected(*failure);
      // Every start shares the same fake, so said() gathers the lines of all voices started in a
      // test, in order.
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
  // Its destructor joins the releaser, which uses the clock by reference; `t` belongs to the base
  // fixture and so outlives this member.
  PhraseVoice voice;
  std::vector<speech::VoiceConfig> started;
  // Empty means that the start succeeds.
  std::optional<speech::SpeechError> failure;
  // Shared with the voice, so the lines can still be read after the voice has dropped its output.
  std::shared_ptr<speech::testing::FakeSpeechOutput> output = std::make_shared<speech::testing::FakeSpeechOutput>();
};

TEST(PhraseText, IsTrimmedAndCutAtOneHundredTwentyCharacters) {
  // U+3000 is the ideographic space: trimming goes by Unicode white space, not only ASCII blanks.
  EXPECT_EQ(phrase_text(" \u3000\t "), "");
  EXPECT_EQ(phrase_text("  One moment, please.\n"), "One moment, please.");
  std::string long_phrase;
  for (int i = 0; i < 130; ++i) long_phrase += "가";
  std::string first;
  for (int i = 0; i < 120; ++i) first += "가";
  // The limit counts characters, not bytes: each of these takes three bytes in UTF-8, so the 120
  // kept are 360 bytes. The leading blank is trimmed before the cut and uses up none of the 120.
  EXPECT_EQ(phrase_text(" " + long_phrase), first);
  // A blank that the cut leaves last goes too.
  EXPECT_EQ(phrase_text(std::string(119, 'a') + " b"), std::string(119, 'a'));
}

TEST_F(PhraseTest, ABlankPhraseOrPreviewModeSaysNothing) {
  make(korean_talk());
  EXPECT_EQ(say_phrase_body(*app, "   ", preview, voice, start()), app::core::CommandResult(nullptr));
  // The phrase below is not blank, so preview mode alone accounts for the silence.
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
  // The language comes from the settings' talk, not from the text: the phrase that started the
  // voice was all Latin letters.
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
  // The refusal comes from working out the configuration, before any voice is started.
  EXPECT_THAT(started, IsEmpty());
}

TEST_F(PhraseTest, StartFailuresBecomeTheirRefusalCodes) {
  struct Case {
    std::string language;
    speech::SpeechError error;
    std::string code;
  };
  // The first two cases carry the same kind of error and differ only in language: the program has
  // a voice of its own for "ko" and none for "fi". Other errors keep their text behind the
  // "output: " prefix.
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
    // A failed start keeps no output, so each case reaches the start function again, even the two
    // that share the language "en".
    auto spoken = phrase_speak(voice, speech::VoiceConfig{.language = c.language}, "Spell it", start(), t.clock);
    ASSERT_FALSE(spoken);
    EXPECT_EQ(spoken.error().message, c.code);
  }
  EXPECT_THAT(said(), IsEmpty());
}

TEST_F(PhraseTest, AnotherConfigurationStartsAnotherVoice) {
  ASSERT_TRUE(phrase_speak(voice, speech::VoiceConfig{.language = "en"}, "One", start(), t.clock));
  ASSERT_TRUE(phrase_speak(voice, speech::VoiceConfig{.language = "en"}, "Two", start(), t.clock));
  ASSERT_TRUE(phrase_speak(voice, speech::VoiceConfig{.language = "ja"}, "Three", start(), t.clock));
  // Three phrases, two starts: "Two" finds the configuration of "One" unchanged, and "Three"
  // differs in language.
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1].language, "ja");
}

// Every field that changes how or where the speech sounds makes another voice.
TEST(SameVoice, EachFieldThatChangesTheSpeechCounts) {
  // Device and rate are set to values of their own, so that resetting the device or going back to
  // a rate of 1.0 is a real change.
  const speech::VoiceConfig base{.language = "en", .device = "Headphones", .rate = 1.2};
  EXPECT_TRUE(same_voice(base, base));
  const std::vector<std::pair<const char*, std::function<void(speech::VoiceConfig&)>>> changes = {
      {"language", [](speech::VoiceConfig& c) { c.language = "ko"; }},
      {"device", [](speech::VoiceConfig& c) { c.device = "Speakers"; }},
      {"default device", [](speech::VoiceConfig& c) { c.device.reset(); }},
      {"models", [](speech::VoiceConfig& c) { c.models = "/models/voice"; }},
      {"voice", [](speech::VoiceConfig& c) { c.voices["en"] = "system:Anna"; }},
      {"rate", [](speech::VoiceConfig& c) { c.rate = 1.0; }},
      {"quality", [](speech::VoiceConfig& c) { c.high_quality = true; }},
      {"per speaker", [](speech::VoiceConfig& c) { c.per_speaker = true; }},
      {"played", [](speech::VoiceConfig& c) { c.played = [](const speech::AudioChunk&) {}; }},
  };
  for (const auto& [what, change] : changes) {
    // A fresh copy each time, so that one changed field alone must make the difference.
    speech::VoiceConfig other = base;
    change(other);
    EXPECT_FALSE(same_voice(base, other)) << what;
  }
}

TEST_F(PhraseTest, AFailedStartKeepsNothingAndTheNextPhraseStartsAgain) {
  ASSERT_TRUE(phrase_speak(voice, speech::VoiceConfig{.language = "en"}, "One", start(), t.clock));
  failure = speech::SpeechError::device_open({.message = "gone"});
  // The other device makes the kept output unfit, so it is taken out before the new start is
  // tried; when that start fails, the slot is left with neither.
  ASSERT_FALSE(phrase_speak(voice, speech::VoiceConfig{.language = "en", .device = "USB"}, "Two", start(), t.clock));
  {
    // The first phrase started the releaser thread, which also works on these fields under this
    // mutex.
    std::lock_guard lock(voice.mutex);
    EXPECT_FALSE(voice.output);
    EXPECT_FALSE(voice.config);
  }
  failure.reset();
  ASSERT_TRUE(phrase_speak(voice, speech::VoiceConfig{.language = "en"}, "Three", start(), t.clock));
  // "Three" has the configuration of "One" and still needs a start, as nothing was kept; the
  // failed start is the second of the three.
  EXPECT_EQ(started.size(), 3u);
  EXPECT_EQ(said(), (std::vector<std::string>{"One", "Three"}));
}

// The voice is let go once a full minute passed since its last phrase, however many phrases came before.
TEST_F(PhraseTest, TheVoiceIsReleasedSixtySecondsAfterItsLastUseAndNotBefore) {
  using namespace std::chrono_literals;
  // Read under the lock because the releaser moves the output out on its own thread.
  auto kept = [&] {
    std::lock_guard lock(voice.mutex);
    return voice.output != nullptr;
  };
  const speech::VoiceConfig config{.language = "en"};
  ASSERT_TRUE(phrase_speak(voice, config, "One", start(), t.clock));
  t.clock.await_waiters(1);  // the releaser waits on the clock
  t.clock.advance(30s);
  t.clock.await_waiters(1);
  ASSERT_TRUE(phrase_speak(voice, config, "Two", start(), t.clock));
  std::vector<std::thread> more;
  // Phrases asked at the same moment take turns on the voice's lock and find the same
  // configuration, so none of them starts a second voice. All are joined before the clock moves,
  // which puts the last use at 30 s.
  for (int i = 0; i < 4; ++i) more.emplace_back([&] { (void)phrase_speak(voice, config, "More", start(), t.clock); });
  for (std::thread& thread : more) thread.join();
  t.clock.await_waiters(1);
  t.clock.advance(59s);  // 89 s after the first, 59 s after the last
  t.clock.await_waiters(1);
  EXPECT_TRUE(kept());
  // Now 90 s, exactly 60 s after the last use; the releaser compares with >=, so the full minute
  // is enough.
  t.clock.advance(1s);
  // The release happens on the releaser's thread, so the test polls for it.
  EXPECT_TRUE(base::testing::eventually([&] { return !kept(); }));
  EXPECT_EQ(started.size(), 1u);
  // The next phrase starts a voice again, and its own minute.
  ASSERT_TRUE(phrase_speak(voice, config, "Again", start(), t.clock));
  EXPECT_EQ(started.size(), 2u);
  t.clock.await_waiters(1);
  // The same releaser serves the new voice: last used at 90 s, it is due at 150 s.
  t.clock.advance(60s);
  EXPECT_TRUE(base::testing::eventually([&] { return !kept(); }));
}

// SlowEnd: an output whose end waits until the test lets it: a replaced output must not hold the next phrase.
class SlowEnd final : public speech::SpeechOutput {
 public:
  explicit SlowEnd(std::shared_future<void> let_go, std::atomic<bool>& ended)
      : let_go_(std::move(let_go)), ended_(ended) {}
  ~SlowEnd() override {
    // Blocks whichever thread drops the last reference, which shows where the old output is ended.
    let_go_.wait();
    ended_ = true;
  }
  void speech_output_say(std::string_view, std::string_view, std::optional<std::uint32_t>) override {}
  std::optional<std::string> speech_output_status() const override { return std::nullopt; }
  std::optional<std::string> speech_output_error() override { return std::nullopt; }
  void speech_output_play_aloud() override {}

 private:
  std::shared_future<void> let_go_;
  std::atomic<bool>& ended_;
};

TEST_F(PhraseTest, AnotherDeviceStartsANewVoiceWithoutWaitingForTheOldOneToEnd) {
  std::promise<void> let_go;
  std::atomic<bool> ended{false};
  // Only the first voice is a SlowEnd, which discards its text; the second is the fake, so said()
  // shows just "Two".
  auto slow = [&](const speech::VoiceConfig& config) -> speech::SpeechResult<speech::StartedSpeech> {
    started.push_back(config);
    // The configuration is already pushed, so a size of 1 marks the first start. get_future may be
    // called only once on a promise, which this branch ensures.
    if (started.size() == 1)
      return speech::StartedSpeech{.output = std::make_shared<SlowEnd>(let_go.get_future().share(), ended)};
    return speech::StartedSpeech{.output = output};
  };
  ASSERT_TRUE(phrase_speak(voice, speech::VoiceConfig{.language = "en", .device = "Headphones"}, "One", slow, t.clock));
  ASSERT_TRUE(phrase_speak(voice, speech::VoiceConfig{.language = "en", .device = "USB"}, "Two", slow, t.clock));
  // The second phrase is said while the first voice is still ending on a thread of its own.
  EXPECT_EQ(said(), (std::vector<std::string>{"Two"}));
  // Had the old output been ended on this thread, the second phrase would have blocked, since the
  // promise is set only below.
  EXPECT_FALSE(ended.load());
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1].device, "USB");
  let_go.set_value();
  // Waited for because the ending thread writes to `ended`, a local of this test that must still
  // exist then.
  EXPECT_TRUE(base::testing::eventually([&] { return ended.load(); }));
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
  // Declared after the clock and the services, so its output ends before what it plays with.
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
  // The output is dropped on another thread while this one keeps moving the clock, until the fake
  // device has no stream open. The closer takes no lock itself: the one held here covers it until
  // the join.
  std::thread closer([&] { fresh.output.reset(); });
  ASSERT_TRUE(
      base::testing::drive_until(clock, std::chrono::milliseconds(10), [&] { return playback->open_now() == 0; }));
  closer.join();
}

// A phrase said through the real speech path, on a private PulseAudio daemon with espeak-ng's voices: heard
// at the earphones' sink monitor.
TEST_F(PhraseTest, APhraseIsHeardAtTheEarphonesMonitor) {
  if (!platform::PulseTestDaemon::find_program("pulseaudio")) GTEST_SKIP() << "no pulseaudio program on PATH";
  auto daemon = platform::PulseTestDaemon::start({{.name = "ear", .description = "Earphones", .rate = 48000}});
  ASSERT_TRUE(daemon) << daemon.error().message;
  auto devices = platform::pulse_devices({.server = daemon->server()});
  auto voices = platform::espeak_voices();
  auto listed = voices->voices();
  if (!listed || listed->empty()) GTEST_SKIP() << "espeak-ng has no voices here";
  speech::testing::Monitor monitor;
  // The monitor takes the sink's name, while the configuration below gives the device by its
  // description, "Earphones".
  ASSERT_TRUE(monitor.start(*devices.audio, "ear"));
  const std::shared_ptr<platform::AudioPlayback> playback = std::move(devices.playback);
  const SpeechStart real = [&](const speech::VoiceConfig& config) {
    // The daemon plays in real time, so the engine gets the system clock. The fixture's clock only
    // measures the idle minute, and as it is not advanced here, the voice cannot be let go in
    // mid-phrase.
    return speech::speech_output_start(
        config, {.playback = playback, .system = voices, .korean = {}, .clock = &base::system_clock()});
  };
  PhraseVoice slot;  // ends before the daemon
  ASSERT_TRUE(phrase_speak(slot, speech::VoiceConfig{.language = "en", .device = "Earphones"}, "One moment, please.",
                           real, t.clock));
  EXPECT_TRUE(base::testing::eventually([&] {
    // Counting over 2000 samples louder than 0.05 tells speech from silence or a stray click.
    const std::vector<float> heard = monitor.heard();
    return std::count_if(heard.begin(), heard.end(), [](float v) { return std::abs(v) > 0.05f; }) > 2000;
  })) << "the phrase is heard at the monitor";
}

}  // namespace
}  // namespace tavro::app::engine_host
