#include "engine_host/dub_ducking.h"

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "core/app.h"
#include "core/ducking/ducking.h"
#include "core/testing/test_app.h"
#include "duck/duck_test_support.h"
#include "speech/speech_queue.h"
#include "speech/testing/scripted_lines.h"

namespace tavro::app::engine_host {
namespace {

using namespace std::chrono_literals;

class DubDuckingTest : public ::testing::Test {
 protected:
  DubDuckingTest() {
    volumes->set({{.instance = "tv", .identifier = "sink|tv", .volume = 0.8f, .own = false},
                  {.instance = "us", .identifier = "sink|tavro", .volume = 1.0f, .own = true}});
  }

  std::shared_ptr<duck::testing::ScriptedVolumes> volumes = std::make_shared<duck::testing::ScriptedVolumes>();
  std::shared_ptr<duck::Ducker> ducker = duck::ducker_new(std::nullopt, {}, volumes, nullptr);
};

TEST_F(DubDuckingTest, TheOtherApplicationSitsAtTheDuckLevelWhileALineIsReadAndComesBackWhenIdle) {
  speech::VoiceConfig config{.language = "en"};
  dub_ducking_prepare(config, ducker);
  ASSERT_TRUE(config.observer);
  base::ManualClock clock;
  auto log = std::make_shared<speech::testing::EventLog>();
  auto reader = std::make_shared<speech::testing::ScriptedReader>(log, clock);
  auto started = speech::speech_queue_start(config, {.reader = reader->factory(reader),
                                                     .player = std::make_shared<speech::testing::RecordingPlayer>(log),
                                                     .notice = std::make_shared<speech::OutputNotice>(),
                                                     .rotation = nullptr,
                                                     .clock = &clock});
  ASSERT_TRUE(started);
  started->output->speech_output_say("The film goes on.", "en", std::nullopt);
  ASSERT_TRUE(speech::testing::eventually([&] { return started->counters->read.load() == 1; }));
  clock.await_waiters(1);  // the engine looks for a next line before it goes idle
  EXPECT_FLOAT_EQ(volumes->volume_of("tv"), 0.8f * 0.2f);
  EXPECT_FLOAT_EQ(volumes->volume_of("us"), 1.0f) << "the program's own sound is never lowered";
  clock.advance(200ms);
  ASSERT_TRUE(speech::testing::eventually([&] { return volumes->volume_of("tv") == 0.8f; }));
  started->output.reset();
  EXPECT_FLOAT_EQ(volumes->volume_of("tv"), 0.8f);
}

TEST_F(DubDuckingTest, WithoutADuckerNothingObserves) {
  speech::VoiceConfig config{.language = "en"};
  dub_ducking_prepare(config, nullptr);
  EXPECT_EQ(config.observer, nullptr);
}

settings::Settings dubbing() {
  settings::Settings settings;
  settings.profile = "viewing";
  settings.viewing_dub = true;
  settings.dub_level = "quiet";
  return settings;
}

class DubPlanTest : public DubDuckingTest {
 protected:
  DubPlanTest() {
    t.duck_volumes = [this]() -> Result<std::shared_ptr<duck::SessionVolumes>> {
      if (!worker) return fail(ErrorKind::Unavailable, "no sound server");
      return std::shared_ptr<duck::SessionVolumes>(volumes);
    };
  }
  app::core::App& app() { return t.app ? *t.app : t.make_with({}); }

  app::core::testing::TestApp t;
  bool worker = true;
};

TEST_F(DubPlanTest, TheDubVoiceDucksThroughTheServiceAtTheChosenLevel) {
  SpeakingRequest request = speech::VoiceConfig{.language = "en"};
  dub_ducking_prepare(app(), request, dubbing(), true);
  auto* config = std::get_if<speech::VoiceConfig>(&request);
  ASSERT_NE(config, nullptr);
  ASSERT_NE(config->observer, nullptr);
  config->observer->line_started();
  EXPECT_FLOAT_EQ(volumes->volume_of("tv"), 0.8f * 0.1f);
  config->observer->went_idle();
  EXPECT_FLOAT_EQ(volumes->volume_of("tv"), 0.8f);
}

TEST_F(DubPlanTest, WithoutTheVolumeWorkerTheDubIsRefused) {
  worker = false;
  SpeakingRequest request = speech::VoiceConfig{.language = "en"};
  dub_ducking_prepare(app(), request, dubbing(), true);
  ASSERT_TRUE(std::holds_alternative<SpeakingRefusal>(request));
  EXPECT_EQ(std::get<SpeakingRefusal>(request).reason, "dub-unsupported");
}

TEST_F(DubPlanTest, NoDubNoDuckingAndNoRefusal) {
  worker = false;  // a service asked for would be refused
  settings::Settings recording = dubbing();
  recording.recording = "/home/me/film.wav";
  settings::Settings same = dubbing();
  same.caption_language = "same";
  settings::Settings meeting = dubbing();
  meeting.profile = "meeting";
  for (const settings::Settings& settings : {recording, same, meeting}) {
    SpeakingRequest request = speech::VoiceConfig{.language = "en"};
    dub_ducking_prepare(app(), request, settings, true);
    ASSERT_TRUE(std::holds_alternative<speech::VoiceConfig>(request));
    EXPECT_EQ(std::get<speech::VoiceConfig>(request).observer, nullptr);
  }
  SpeakingRequest request = speech::VoiceConfig{.language = "en"};
  dub_ducking_prepare(app(), request, dubbing(), false);  // one application's sound cannot be captured
  EXPECT_TRUE(std::holds_alternative<speech::VoiceConfig>(request));
  SpeakingRequest nothing;
  dub_ducking_prepare(app(), nothing, dubbing(), true);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(nothing));
  EXPECT_EQ(app::core::ducker_existing(app()), nullptr);
}

}  // namespace
}  // namespace tavro::app::engine_host
