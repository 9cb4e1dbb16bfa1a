// Application sound through a real PulseAudio daemon that the test starts: two players on one null sink,
// one application's sound alone ("include"), the PC's sound without the program's own ("exclude"), the
// capture noticing that the application closed, and the list of applications that play.
#include <cmath>
#include <numbers>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/app_list.h"
#include "audio/app_sound.h"
#include "audio/capture.h"
#include "platform/linux/desktop_catalog.h"
#include "platform/linux/pidfd_watch.h"
#include "platform/linux/proc_processes.h"
#include "platform/linux/pulse_app_audio.h"
#include "platform/linux/pulse_test_daemon.h"

namespace tavro::audio {
namespace {

using namespace std::chrono_literals;
using platform::PulseTestDaemon;

// power_at: the power of `hz` in 16 kHz samples.
double power_at(const std::vector<float>& x, double hz) { return platform::tone_power(x, hz, kBlockRate); }

class PulseAppCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PulseTestDaemon::find_program("pulseaudio")) {
      GTEST_SKIP() << "no pulseaudio program on PATH: the real application sound tests need a daemon of their own";
    }
    auto started = PulseTestDaemon::start({
        {.name = "tavro_speakers", .description = "Speakers", .rate = 48000},
        {.name = "tavro_idle", .description = "Idle", .rate = 48000},
    });
    ASSERT_TRUE(started) << started.error().message;
    daemon_.emplace(std::move(*started));
    ASSERT_TRUE(daemon_->pactl({"set-default-sink", "tavro_speakers"}));
    apps_ = platform::pulse_app_audio({.server = daemon_->server()});
    system_.audio = platform::pulse_audio_system({.server = daemon_->server()});
  }

  AppSoundSystem sound_system(std::uint32_t own_pid) {
    return {.apps = apps_,
            .processes = platform::linux_processes(),
            .watch = platform::linux_process_watch(),
            .catalog = platform::desktop_catalog(),
            .own_pid = own_pid};
  }

  // player: paplay, or a copy of it under `name` (so that it is an application of its own), playing a tone
  // into the sink; returns once its session is listed.
  base::Child player(const std::string& sink, int hz, const std::string& name = "") {
    std::string program = "paplay";
    if (!name.empty()) {
      const auto copy = daemon_->folder() / name;
      std::error_code error;
      std::filesystem::copy_file(std::filesystem::canonical(*PulseTestDaemon::find_program("paplay")), copy,
                                 std::filesystem::copy_options::overwrite_existing, error);
      EXPECT_FALSE(error) << error.message();
      program = copy.string();
    }
    auto child = daemon_->play_tone(sink, hz, 30, program);
    EXPECT_TRUE(child) << child.error().message;
    if (!child) return base::Child();
    for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
      if (auto all = apps_->sessions()) {
        for (const auto& s : *all) {
          if (s.pid == static_cast<std::uint32_t>(child->pid())) return std::move(*child);
        }
      }
      std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "the player's session never appeared";
    return std::move(*child);
  }

  static std::optional<CaptureStatus> next_status(CaptureHandle& capture) {
    auto status = capture.status.recv_for(10s);
    if (!status) return std::nullopt;
    return std::move(*status);
  }

  // sounding: 8,192 samples of sound (blocks in a row well above silence); empty when none come within 10 s.
  static std::vector<float> sounding(CaptureHandle& capture) {
    std::vector<float> run;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (run.size() < 8192 && std::chrono::steady_clock::now() < deadline) {
      auto block = capture.frames.recv_for(1s);
      if (!block) continue;
      double energy = 0;
      for (float v : *block) energy += v * v;
      if (std::sqrt(energy / static_cast<double>(block->size())) > 0.1) {
        run.insert(run.end(), block->begin(), block->end());
      } else {
        run.clear();
      }
    }
    return run;
  }

  std::optional<PulseTestDaemon> daemon_;
  std::shared_ptr<platform::AppAudio> apps_;
  CaptureSystem system_;
};

TEST_F(PulseAppCaptureTest, IncludeHearsOnlyTheChosenApplicationAndNoticesItClose) {
  auto other = player("tavro_speakers", 440);
  auto chosen = player("tavro_speakers", 1000, "tavro-tone-play");
  system_.app_sound = app_sound_new(sound_system(platform::own_pid()));
  auto capture = capture_start({.app = "tavro-tone-play", .check_every = 200ms, .pc_sound = true}, system_);
  ASSERT_TRUE(capture) << capture.error().message;
  ASSERT_EQ(next_status(*capture), (CaptureStatus{CaptureStatus::Opened{"tavro-tone-play", 48000, 2}}));
  auto sound = sounding(*capture);
  ASSERT_EQ(sound.size(), 8192u) << "no sound of the application reached the capture";
  EXPECT_GT(power_at(sound, 1000), 100 * power_at(sound, 440)) << "the other player is not heard";

  chosen = base::Child();  // the application ends
  EXPECT_EQ(next_status(*capture), (CaptureStatus{CaptureStatus::Text{"the app closed"}}));
  EXPECT_EQ(next_status(*capture), (CaptureStatus{CaptureStatus::AppCapture{false, "tavro-tone-play"}}));
  EXPECT_EQ(next_status(*capture), (CaptureStatus{CaptureStatus::Opened{"Speakers", 48000, 2}}))
      << "the PC's sound stands in";
}

TEST_F(PulseAppCaptureTest, ExcludeHearsEverythingButTheProgramsOwnPlayback) {
  auto own = player("tavro_speakers", 440);
  auto other = player("tavro_speakers", 1000);
  // The first player stands for the program itself.
  system_.app_sound = app_sound_new(sound_system(static_cast<std::uint32_t>(own.pid())));
  EXPECT_TRUE(process_loopback_supported(system_.app_sound.get()));
  auto capture = capture_start({.check_every = 200ms, .pc_sound = true, .without_own = true}, system_);
  ASSERT_TRUE(capture) << capture.error().message;
  ASSERT_EQ(next_status(*capture), (CaptureStatus{CaptureStatus::Opened{"Speakers", 48000, 2}}));
  auto sound = sounding(*capture);
  ASSERT_EQ(sound.size(), 8192u) << "no sound reached the capture";
  EXPECT_GT(power_at(sound, 1000), 100 * power_at(sound, 440)) << "the program's own playback is not heard";
}

TEST_F(PulseAppCaptureTest, AudioAppsListsThePlayingPlayerFirst) {
  ASSERT_TRUE(daemon_->pactl({"suspend-sink", "tavro_idle", "1"}));
  auto idle = player("tavro_idle", 440, "tavro-idle-play");  // found first, but its device is suspended
  auto playing = player("tavro_speakers", 1000);
  const std::string paplay_exe =
      std::filesystem::canonical(*PulseTestDaemon::find_program("paplay")).filename().string();
  // The players are children of this test: the program here is a process that does not exist.
  constexpr std::uint32_t kNoProgram = 0x7ffffff0;
  auto json = audio_apps(sound_system(kNoProgram), "player.exe");
  ASSERT_TRUE(json) << json.error().display();
  EXPECT_EQ(*json, "[{\"name\":\"paplay\",\"exe\":\"" + paplay_exe +
                       "\",\"playing\":true,\"icon\":null,\"missing\":false},"
                       "{\"name\":\"tavro-idle-play\",\"exe\":\"tavro-idle-play\",\"playing\":false,\"icon\":null,"
                       "\"missing\":false},"
                       "{\"name\":\"player\",\"exe\":\"player.exe\",\"playing\":null,\"icon\":null,\"missing\":true}]");

  auto own = audio_apps(sound_system(static_cast<std::uint32_t>(playing.pid())), std::nullopt);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->find(paplay_exe), std::string::npos) << "the program's own sessions never appear";
}

}  // namespace
}  // namespace tavro::audio
