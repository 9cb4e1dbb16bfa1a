#include "setup/level_meter.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "base/thread.h"
#include "core/app.h"
#include "core/testing/test_app.h"
#include "platform/linux/pulse_audio.h"
#include "platform/linux/pulse_test_daemon.h"

namespace tavro::app::setup {
namespace {
using nlohmann::json;

TEST(LevelMeter, OnlyTheExactMicIsTheMicrophoneAndABlankDeviceIsTheDefault) {
  struct Case {
    const char* source;
    const char* device;
    LevelCapture capture;
  };
  const Case cases[] = {
      {"mic", "", {true, std::nullopt}},
      {"Mic", "", {false, std::nullopt}},  // anything but "mic" is the PC's sound
      {"system", "  \t", {false, std::nullopt}},
      {"mic", " USB Mic ", {true, " USB Mic "}},  // a name is passed untrimmed
      {"", "Speakers", {false, "Speakers"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(level_capture_for(c.source, c.device), c.capture) << "[" << c.source << "] [" << c.device << "]";
  }
}

TEST(LevelMeter, LevelsAndPayloads) {
  EXPECT_EQ(level_value(0.0), 0.0);
  EXPECT_EQ(level_value(0.00316), 0.0);  // -50 dB
  EXPECT_NEAR(level_value(0.1), 0.6, 1e-9);
  EXPECT_EQ(level_value(1.0), 1.0);
  EXPECT_EQ(level_value(4.0), 1.0);
  EXPECT_EQ(level_error_json(), (json{{"level", 0}, {"error", true}}));
  EXPECT_EQ(level_permission_json("system", true), (json{{"level", 0}, {"permission", "system"}, {"denied", true}}));
  EXPECT_TRUE(level_permission_json("mic", false)["level"].is_number_unsigned());
}

// running_flag: the stop flag of the meter in level_job, or null when none runs.
std::shared_ptr<base::StopFlag> running_flag(core::AppState& state) {
  return state.level_job.read(
      [](const std::unique_ptr<core::LevelJob>& job) noexcept { return job ? job->stop : nullptr; });
}

TEST(LevelMeter, ACaptureThatCannotStartSendsTheErrorOnceAndASecondStartStopsTheFirst) {
  core::testing::TestApp t;
  core::App& app = t.make_with(settings::settings_default());
  level_meter_start(app, "mic", "", nullptr);  // no audio system: the capture cannot start
  const auto first = running_flag(app.state());
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->load());
  ASSERT_TRUE(t.emitter.await_sent(1));
  EXPECT_EQ(t.emitter.sent()[0].event, "level");
  EXPECT_EQ(t.emitter.sent()[0].payload, level_error_json());

  level_meter_start(app, "system", "", nullptr);
  const auto second = running_flag(app.state());
  ASSERT_TRUE(second);
  EXPECT_TRUE(first->load());
  EXPECT_NE(second, first);
  EXPECT_FALSE(second->load());
  level_meter_stop(app.state());
  EXPECT_TRUE(second->load());
  EXPECT_FALSE(running_flag(app.state()));
  // The stop waited for the thread.
  const auto live = base::live_thread_names();
  EXPECT_EQ(std::find(live.begin(), live.end(), std::string(kLevelMeterThread)), live.end());
  level_meter_stop(app.state());  // none running: nothing
}

TEST(LevelMeter, AMeterStillRunningWhenTheProgramGoesIsStoppedAndWaitedFor) {
  auto daemon = platform::PulseTestDaemon::start({{.name = "speakers", .description = "Speakers"}});
  if (!daemon) GTEST_SKIP() << daemon.error().message;
  std::shared_ptr<base::StopFlag> flag;
  {
    core::testing::TestApp t;
    core::App& app = t.make_with(settings::settings_default());
    level_meter_start(app, "system", "", platform::pulse_audio_system({.server = daemon->server()}));
    flag = running_flag(app.state());
    ASSERT_TRUE(flag);
    ASSERT_TRUE(t.emitter.await_sent(1));
  }
  EXPECT_TRUE(flag->load());
  const auto live = base::live_thread_names();
  EXPECT_EQ(std::find(live.begin(), live.end(), std::string(kLevelMeterThread)), live.end());
}

TEST(LevelMeter, ThePcSoundMeterHearsAToneOnTheMonitor) {
  auto daemon = platform::PulseTestDaemon::start({{.name = "speakers", .description = "Speakers"}});
  if (!daemon) GTEST_SKIP() << daemon.error().message;
  core::testing::TestApp t;
  core::App& app = t.make_with(settings::settings_default());
  auto tone = daemon->play_tone("speakers", 1000, 20);
  ASSERT_TRUE(tone) << tone.error().message;
  level_meter_start(app, "system", "", platform::pulse_audio_system({.server = daemon->server()}));
  bool heard = false;
  // Reports come every 50 ms: 400 of them span the whole tone.
  for (std::size_t count = 1; !heard && count <= 400 && t.emitter.await_sent(count); ++count) {
    const json payload = t.emitter.sent()[count - 1].payload;
    ASSERT_FALSE(payload.contains("error")) << payload.dump();
    heard = payload["level"].get<double>() > 0.5;
  }
  EXPECT_TRUE(heard);
  level_meter_stop(app.state());
}

}  // namespace
}  // namespace tavro::app::setup
