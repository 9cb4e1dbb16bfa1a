#include "engine_host/dub_ducking.h"

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "duck/duck_test_support.h"
#include "speech/speaking_engine.h"
#include "speech/testing/scripted_lines.h"

namespace tavro::engine_host {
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
  auto started =
      speech::speaking_engine_start(config, {.reader = reader->factory(reader),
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

TEST(DuckingJournalPath, LivesBesideTheSettingsFile) {
  EXPECT_EQ(ducking_journal_path("/home/u/.config/tavro/config.json"), "/home/u/.config/tavro/ducked.json");
}

}  // namespace
}  // namespace tavro::engine_host
