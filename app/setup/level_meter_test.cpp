#include "setup/level_meter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/thread.h"
#include "core/app.h"
#include "core/testing/test_app.h"
#include "platform/fake/fake_audio.h"
#include "platform/linux/pulse_audio.h"
#include "platform/linux/pulse_test_daemon.h"
#include "setup/level_job.h"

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

TEST(LevelMeter, ThePeakIsTheLoudestBlocksRmsAndIgnoresEmptyAndBrokenBlocks) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    double peak;
    std::vector<float> block;
    double raised;
  };
  const Case cases[] = {
      {0.0, {}, 0.0},  // an empty block is silence, never full level
      {0.3, {}, 0.3},
      {0.0, {0.0F, 0.0F, 0.0F}, 0.0},
      {0.0, {1.0F, -1.0F, 1.0F, -1.0F}, 1.0},
      {0.2, {0.5F, -0.5F}, 0.5},
      {0.7, {0.5F, -0.5F}, 0.7},  // a quieter block keeps the peak
      {0.4, {nan, 0.9F}, 0.4},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(level_peak_raise(c.peak, c.block), c.raised) << c.peak;
}

// running_flag: the stop flag of the meter in level_job, or null when none runs.
std::shared_ptr<base::StopFlag> running_flag(core::AppState& state) {
  return level_job(state).read([](const std::unique_ptr<LevelJob>& job) noexcept { return job ? job->stop : nullptr; });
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

// A meter that waits for its next block on a clock nobody moves (its capture retrying a sound server it cannot
// reach on the same clock) ends when stopped: the stop ends its capture, and so its wait.
TEST(LevelMeter, AStopEndsAMeterWaitingOnAClockNobodyMoves) {
  core::testing::TestApp t;
  core::App& app = t.make_with(settings::settings_default());
  auto audio = std::make_shared<platform::FakeAudioSystem>(t.clock);
  audio->fail_all(Error{ErrorKind::Unavailable, "Connection refused"});
  level_meter_start(app, "mic", "", audio);
  t.clock.await_waiters(2);  // the capture's wait before its next try, the meter's for a block
  auto stopped = std::async(std::launch::async, [&app] { level_meter_stop(app.state()); });
  if (stopped.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    t.clock.advance(std::chrono::seconds(1));  // let it go, so that the test ends
    stopped.wait();
    FAIL() << "the stop waited for the meter's clock";
  }
  EXPECT_FALSE(running_flag(app.state()));
  EXPECT_TRUE(t.emitter.sent().empty()) << "no level was measured";
}

TEST(LevelMeter, AMeterStillRunningWhenTheProgramGoesIsStoppedAndWaitedFor) {
  auto daemon = platform::PulseTestDaemon::start({{.name = "speakers", .description = "Speakers"}});
  if (!daemon) GTEST_SKIP() << daemon.error().message;
  std::shared_ptr<base::StopFlag> flag;
  {
    core::testing::TestApp t;
    t.real.clock = &base::system_clock();  // the daemon plays in real time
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
  t.real.clock = &base::system_clock();  // the daemon plays in real time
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

// MeterOnTheFakeMicrophone: the meter over a scripted microphone whose time is the App's manual clock.
class MeterOnTheFakeMicrophone : public ::testing::Test {
 protected:
  MeterOnTheFakeMicrophone() {
    audio->set_devices(platform::AudioDirection::Input, {{.id = "mic",
                                                          .name = "Mic",
                                                          .format = {platform::SampleFormat::F32, 1, 16000},
                                                          .buffer_frames = 160,
                                                          .signal = [this](std::uint64_t frame, std::uint16_t) {
                                                            if (!square.load()) return 0.0;
                                                            return frame % 32 < 16 ? 1.0 : -1.0;  // full scale, 500 Hz
                                                          }}});
    audio->set_default(platform::AudioDirection::Input, "mic");
    t.make_with(settings::settings_default());
  }
  ~MeterOnTheFakeMicrophone() override {
    // The meter waits on the manual clock: time moves until its stop has joined it.
    auto stopped = std::async(std::launch::async, [this] { level_meter_stop(t.app->state()); });
    while (stopped.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
      audio->play(std::chrono::milliseconds(10));
    }
  }
  std::vector<json> levels() const {
    std::vector<json> found;
    for (const auto& sent : t.emitter.sent()) {
      if (sent.event == "level") found.push_back(sent.payload);
    }
    return found;
  }
  // play_until: the microphone plays 10 ms at a time while `done` does not hold; false after 60 s of real time.
  bool play_until(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= give_up) return false;
      audio->play(std::chrono::milliseconds(10));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // lets the meter take the blocks
    }
    return true;
  }

  core::testing::TestApp t;
  std::shared_ptr<platform::FakeAudioSystem> audio = std::make_shared<platform::FakeAudioSystem>(t.clock);
  std::atomic<bool> square{false};
};

TEST_F(MeterOnTheFakeMicrophone, SilenceReadsZeroAtMostEvery50MsAndAFullSquareWaveOne) {
  const base::SteadyTime start = t.clock.now();
  level_meter_start(*t.app, "mic", "", audio);
  ASSERT_TRUE(audio->wait_opens(1, std::chrono::seconds(20)));
  ASSERT_TRUE(play_until([&] { return levels().size() >= 6; }));
  const auto quiet = levels();
  for (const json& level : quiet) EXPECT_EQ(level, (json{{"level", 0.0}})) << level.dump();
  // Never more often than every 50 ms of the program's clock.
  EXPECT_LE(static_cast<double>(quiet.size()), (t.clock.now() - start) / std::chrono::milliseconds(50) + 1.0);

  square = true;
  ASSERT_TRUE(play_until([&] { return levels().back().at("level").get<double>() > 0.99; }));
  EXPECT_NEAR(levels().back().at("level").get<double>(), 1.0, 1e-6);
  EXPECT_FALSE(levels().back().contains("error"));
}

}  // namespace
}  // namespace tavro::app::setup
