// The dub's ducking on a private PulseAudio daemon: another application's tone sits at the duck level while
// the speech queue reads a line through espeak-ng, and returns once the queue has gone idle.
#include <chrono>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "duck/volume_thread.h"
#include "engine_host/dub_ducking.h"
#include "platform/linux/espeak_voices.h"
#include "platform/linux/pulse_app_audio.h"
#include "platform/linux/pulse_playback.h"
#include "platform/linux/pulse_test_daemon.h"
#include "platform/process_watch.h"
#include "speech/speech_start.h"
#include "speech/testing/scripted_lines.h"

namespace tavro::app::engine_host {
namespace {

using platform::PulseTestDaemon;

TEST(DubDuckingPulse, TheOtherStreamSitsAtTheDuckLevelDuringADubbedLine) {
  if (!PulseTestDaemon::find_program("pulseaudio")) GTEST_SKIP() << "no pulseaudio program on PATH";
  auto daemon = PulseTestDaemon::start({{.name = "speakers", .description = "Speakers", .rate = 48000}});
  ASSERT_TRUE(daemon) << daemon.error().message;
  auto voices = platform::espeak_voices();
  auto listed = voices->voices();
  if (!listed || listed->empty()) GTEST_SKIP() << "espeak-ng has no voices here";
  std::shared_ptr<platform::AppAudio> apps = platform::pulse_app_audio({.server = daemon->server()});
  auto other = daemon->play_tone("speakers", 1000, 30);
  ASSERT_TRUE(other) << other.error().message;
  const auto volume_of_other = [&]() -> float {
    if (auto all = apps->sessions()) {
      for (const auto& s : *all) {
        if (s.pid == static_cast<std::uint32_t>(other->pid())) return s.volume;
      }
    }
    return -1.0f;
  };
  ASSERT_TRUE(speech::testing::eventually([&] { return volume_of_other() >= 0; }));
  // Without the process table only this process counts as the program: the tone's player is this test's
  // child, and stands for another application.
  auto volumes = duck::volume_thread_start({.apps = apps, .processes = nullptr, .own_pid = platform::own_pid()});
  ASSERT_TRUE(volumes) << volumes.error().message;
  auto ducker = duck::ducker_new(std::nullopt, {}, *volumes, std::make_shared<duck::ClockSleeper>());

  speech::VoiceConfig config{.language = "en", .device = "Speakers"};
  dub_ducking_prepare(config, ducker);
  auto started = speech::speech_output_start(
      config, {.playback = platform::pulse_playback({.server = daemon->server()}), .system = voices});
  ASSERT_TRUE(started) << started.error().display();
  started->output->speech_output_say("The film goes on while the dub reads this line aloud.", "en", std::nullopt);
  EXPECT_TRUE(speech::testing::eventually([&] { return std::abs(volume_of_other() - 0.2f) < 0.01f; }))
      << "lowered to the duck level while the line plays";
  ASSERT_TRUE(speech::testing::eventually([&] { return started->counters->read.load() == 1; }));
  EXPECT_TRUE(speech::testing::eventually([&] { return std::abs(volume_of_other() - 1.0f) < 0.01f; }))
      << "back once the engine has gone idle";
  started->output.reset();
}

}  // namespace
}  // namespace tavro::app::engine_host
