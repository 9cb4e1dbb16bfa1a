// Captures through a real PulseAudio daemon that the test starts with two null sinks: a tone played into a
// sink comes out of the capture as 16 kHz blocks whose spectrum peaks at the tone.
#include <cmath>
#include <numbers>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/capture.h"
#include "platform/linux/pulse_audio.h"
#include "platform/linux/pulse_test_daemon.h"

namespace tavro::audio {
namespace {

using namespace std::chrono_literals;
using platform::PulseTestDaemon;

class PulseCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PulseTestDaemon::find_program("pulseaudio")) {
      GTEST_SKIP() << "no pulseaudio program on PATH: the real capture tests need a PulseAudio daemon of their own";
    }
    auto started = PulseTestDaemon::start({
        {.name = "tavro_speakers",
         .description = "Tavro_Speakers",
         .format = "float32le",
         .rate = 48000,
         .channels = 2},
        {.name = "tavro_room", .description = "Tavro_Room", .format = "s16le", .rate = 44100, .channels = 1},
    });
    ASSERT_TRUE(started) << started.error().message;
    daemon_.emplace(std::move(*started));
    system_.audio = platform::pulse_audio_system({.server = daemon_->server()});
  }

  static std::optional<CaptureStatus> next_status(CaptureHandle& capture) {
    auto status = capture.status.recv_for(10s);
    if (!status) return std::nullopt;
    return std::move(*status);
  }

  static CaptureStatus opened(std::string name, std::uint32_t rate, std::uint16_t channels) {
    return {CaptureStatus::Opened{std::move(name), rate, channels}};
  }

  // sounding: the first 4,096 samples of sound (8 blocks in a row whose level is well above silence);
  // empty when none come within 10 s.
  static std::vector<float> sounding(CaptureHandle& capture) {
    std::vector<float> run;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (run.size() < 4096 && std::chrono::steady_clock::now() < deadline) {
      auto block = capture.frames.recv_for(1s);
      if (!block) continue;
      EXPECT_EQ(block->size(), kBlockSamples);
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

  // peak_hz: the frequency (10 Hz steps, 16 kHz samples) where the spectrum of `x` is strongest.
  static double peak_hz(const std::vector<float>& x) {
    double best = 0, best_hz = 0;
    for (double hz = 100; hz < 7900; hz += 10) {
      double re = 0, im = 0;
      for (std::size_t n = 0; n < x.size(); ++n) {
        const double a = 2 * std::numbers::pi * hz * static_cast<double>(n) / kBlockRate;
        re += x[n] * std::cos(a);
        im += x[n] * std::sin(a);
      }
      if (re * re + im * im > best) {
        best = re * re + im * im;
        best_hz = hz;
      }
    }
    return best_hz;
  }

  std::optional<PulseTestDaemon> daemon_;
  CaptureSystem system_;
};

TEST_F(PulseCaptureTest, CapturesWhatASinkPlays) {
  auto capture = capture_start({.device_name = "speakers", .check_every = 200ms, .pc_sound = true}, system_);
  ASSERT_TRUE(capture) << capture.error().message;
  ASSERT_EQ(next_status(*capture), opened("Tavro_Speakers", 48000, 2));
  auto player = daemon_->play_tone("tavro_speakers", 1000, 3);
  ASSERT_TRUE(player) << player.error().message;
  auto sound = sounding(*capture);
  ASSERT_EQ(sound.size(), 4096u) << "no tone reached the capture";
  EXPECT_NEAR(peak_hz(sound), 1000, 20);
}

TEST_F(PulseCaptureTest, CapturesTheDefaultMicrophone) {
  // The room sink's monitor stands in for a microphone.
  ASSERT_TRUE(daemon_->pactl({"set-default-source", "tavro_room.monitor"}));
  auto capture = capture_start({.check_every = 200ms}, system_);
  ASSERT_TRUE(capture) << capture.error().message;
  ASSERT_EQ(next_status(*capture), opened("Monitor of Tavro_Room", 44100, 1));
  auto player = daemon_->play_tone("tavro_room", 660, 3);
  ASSERT_TRUE(player) << player.error().message;
  auto sound = sounding(*capture);
  ASSERT_EQ(sound.size(), 4096u) << "no tone reached the capture";
  EXPECT_NEAR(peak_hz(sound), 660, 20);
}

TEST_F(PulseCaptureTest, FollowsTheServersDefaultOutput) {
  ASSERT_TRUE(daemon_->pactl({"set-default-sink", "tavro_speakers"}));
  auto capture = capture_start({.check_every = 200ms, .pc_sound = true}, system_);
  ASSERT_TRUE(capture) << capture.error().message;
  ASSERT_EQ(next_status(*capture), opened("Tavro_Speakers", 48000, 2));
  ASSERT_TRUE(daemon_->pactl({"set-default-sink", "tavro_room"}));
  EXPECT_EQ(next_status(*capture), (CaptureStatus{CaptureStatus::Text{"the default device changed"}}));
  EXPECT_EQ(next_status(*capture), opened("Tavro_Room", 44100, 1));
}

TEST_F(PulseCaptureTest, ReportsAMissingDeviceAndAServerThatIsGone) {
  auto capture = capture_start({.device_name = "usb mic", .check_every = 200ms}, system_);
  ASSERT_TRUE(capture);
  EXPECT_EQ(next_status(*capture), (CaptureStatus{CaptureStatus::Text{"no audio device matching \"usb mic\""}}));

  auto names = audio_device_names(*system_.audio, true);
  ASSERT_TRUE(names) << names.error().display();
  EXPECT_THAT(*names, ::testing::ElementsAre(DeviceEntry{"Tavro_Speakers", true}, DeviceEntry{"Tavro_Room", false}));

  daemon_->stop();
  auto gone = audio_device_names(*system_.audio, true);
  ASSERT_FALSE(gone);
  EXPECT_THAT(gone.error().display(), ::testing::StartsWith("audio system error: "));
}

}  // namespace
}  // namespace tavro::audio
