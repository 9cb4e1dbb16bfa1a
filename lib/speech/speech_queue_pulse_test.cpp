// The speech queue on a private PulseAudio daemon with espeak-ng's voices: a line is read by the system's
// English voice and heard at the chosen sink's monitor.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "platform/linux/espeak_voices.h"
#include "platform/linux/pulse_audio.h"
#include "platform/linux/pulse_playback.h"
#include "platform/linux/pulse_test_daemon.h"
#include "speech/speech_start.h"
#include "speech/testing/pulse_monitor.h"
#include "speech/testing/scripted_lines.h"

namespace tavro::speech {
namespace {

using namespace std::chrono_literals;
using platform::PulseTestDaemon;

// The device is chosen by its description "Out", while the monitor listens to the sink by its name
// "out". The test passes only if the configured device leads to that sink.
TEST(SpeechQueuePulse, ALineIsHeardAtTheSinkAndCountedRead) {
  if (!PulseTestDaemon::find_program("pulseaudio")) GTEST_SKIP() << "no pulseaudio program on PATH";
  auto daemon = PulseTestDaemon::start(
      {{.name = "out", .description = "Out", .rate = 48000}, {.name = "other", .description = "Other", .rate = 48000}});
  ASSERT_TRUE(daemon) << daemon.error().message;
  auto devices = platform::pulse_devices({.server = daemon->server()});
  auto voices = platform::espeak_voices();
  auto listed = voices->voices();
  if (!listed || listed->empty()) GTEST_SKIP() << "espeak-ng has no voices here";

  testing::Monitor monitor;
  // Listening starts before the line is queued, so none of its audio is missed.
  ASSERT_TRUE(monitor.start(*devices.audio, "out"));
  {
    auto started = speech_output_start(
        {.language = "en", .device = "Out"},
        {.playback = std::move(devices.playback), .system = voices, .korean = {}, .clock = &base::system_clock()});
    ASSERT_TRUE(started) << started.error().display();
    started->output->speech_output_say("Speech reaches the chosen device.", "en", std::nullopt);
    // The worker raises `read` only after the player's wait has returned. The queue can therefore
    // close at the end of this block without cutting the line short.
    ASSERT_TRUE(testing::eventually([&] { return started->counters->read.load() == 1; }));
    EXPECT_EQ(started->counters->failed.load(), 0u);
  }
  bool heard = false;
  // Tries up to 500 times with 10 ms between, so about five seconds. More than 2000 samples must
  // exceed 0.05, so a few stray ones are not taken for speech.
  for (int i = 0; i < 500 && !heard; ++i) {
    const std::vector<float> samples = monitor.heard();
    heard = std::count_if(samples.begin(), samples.end(), [](float v) { return std::abs(v) > 0.05f; }) > 2000;
    if (!heard) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(heard) << "the line is heard at the monitor";
}

}  // namespace
}  // namespace tavro::speech
