// Ducking through a real PulseAudio daemon that the test starts: two paplay streams, one of which counts as
// the program's own; lowering changes only the other one's sink-input volume, restoring puts it back.
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "duck/duck_test_support.h"
#include "duck/ducker.h"
#include "duck/volume_thread.h"
#include "platform/linux/proc_processes.h"
#include "platform/linux/pulse_app_audio.h"
#include "platform/linux/pulse_test_daemon.h"

namespace tavro::duck {
namespace {

using namespace std::chrono_literals;
using platform::PulseTestDaemon;

class PulseDuckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PulseTestDaemon::find_program("pulseaudio")) {
      GTEST_SKIP() << "no pulseaudio program on PATH: the real ducking test needs a PulseAudio daemon of its own";
    }
    auto started = PulseTestDaemon::start({{.name = "tavro_speakers", .description = "Speakers", .rate = 48000}});
    ASSERT_TRUE(started) << started.error().message;
    daemon_.emplace(std::move(*started));
    apps_ = platform::pulse_app_audio({.server = daemon_->server()});
  }

  // session_of: the player's session (a sink input), waiting (real time) for it to appear.
  std::optional<platform::SoundSession> session_of(const base::Child& player) {
    for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
      if (auto all = apps_->sessions()) {
        for (const auto& s : *all) {
          if (s.pid == static_cast<std::uint32_t>(player.pid())) return s;
        }
      }
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }
  float volume_of(const base::Child& player) {
    auto session = session_of(player);
    return session ? session->volume : -1.0f;
  }

  std::optional<PulseTestDaemon> daemon_;
  std::shared_ptr<platform::AppAudio> apps_;
};

TEST_F(PulseDuckTest, LowersTheOtherStreamToTheLevelAndPutsItBack) {
  auto own = daemon_->play_tone("tavro_speakers", 440, 20);
  auto other = daemon_->play_tone("tavro_speakers", 1000, 20);
  ASSERT_TRUE(own && other);
  auto session = session_of(*other);
  ASSERT_TRUE(session && session_of(*own));
  ASSERT_TRUE(apps_->set_volume(session->id, 0.8f));

  // The first player stands for the program itself.
  auto volumes = volume_thread_start(
      {.apps = apps_, .processes = platform::linux_processes(), .own_pid = static_cast<std::uint32_t>(own->pid())});
  ASSERT_TRUE(volumes) << volumes.error().message;
  testing::TempFolder folder;
  const auto journal = folder.path() / "ducked.json";
  auto ducker = ducker_new(journal, {.level = 0.25f}, *volumes, std::make_shared<testing::RecordingSleeper>());

  ducker_lower(*ducker);
  EXPECT_NEAR(volume_of(*other), 0.8f * 0.25f, 1e-3);
  EXPECT_FLOAT_EQ(volume_of(*own), 1.0f) << "the program's own sound is never lowered";
  EXPECT_TRUE(std::filesystem::exists(journal));

  ducker_restore(*ducker);
  EXPECT_NEAR(volume_of(*other), 0.8f, 1e-3);
  EXPECT_FALSE(ducker_is_active(*ducker));
  EXPECT_FALSE(std::filesystem::exists(journal));
}

}  // namespace
}  // namespace tavro::duck
