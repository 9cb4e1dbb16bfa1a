#include "engine/listen/capture_input.h"

#include <chrono>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "platform/fake/fake_audio.h"

namespace tavro::engine {
namespace {

using platform::AudioDirection;

TEST(CaptureInput, EachSourceBecomesItsCapture) {
  const audio::CaptureConfig mic = capture_config_for({.kind = AudioSourceKind::Microphone, .device = "usb"}, true);
  EXPECT_EQ(mic.device_name, "usb");
  EXPECT_FALSE(mic.pc_sound);
  EXPECT_FALSE(mic.without_own);
  EXPECT_EQ(mic.capacity, 312u);

  const audio::CaptureConfig pc = capture_config_for({.kind = AudioSourceKind::SystemAudio}, true);
  EXPECT_TRUE(pc.pc_sound);
  EXPECT_TRUE(pc.without_own);
  EXPECT_FALSE(pc.app);

  const audio::CaptureConfig app = capture_config_for({.kind = AudioSourceKind::App, .app = "zoom"}, false);
  EXPECT_TRUE(app.pc_sound);
  EXPECT_EQ(app.app, "zoom");
  EXPECT_FALSE(app.without_own);
}

TEST(CaptureInput, AnOpenedInputDeliversBlocksAndStopsWhenDropped) {
  base::ManualClock clock;
  auto system = std::make_shared<platform::FakeAudioSystem>(clock);
  system->set_devices(AudioDirection::Input, {{.id = "mic-1",
                                               .name = "USB Microphone",
                                               .format = {platform::SampleFormat::F32, 1, 16000},
                                               .buffer_frames = 512}});
  system->set_default(AudioDirection::Input, "mic-1");
  CaptureAudio capture(audio::CaptureSystem{.audio = system, .clock = &clock});
  auto input = capture.audio_capture_open({.kind = AudioSourceKind::Microphone}, false);
  ASSERT_TRUE(input) << input.error().message;
  auto& handle = dynamic_cast<CaptureInput&>(**input).handle();
  ASSERT_TRUE(system->wait_opens(1, std::chrono::seconds(30)));
  system->play(std::chrono::milliseconds(64), [] {});
  auto block = handle.frames.recv_for(std::chrono::seconds(30));
  ASSERT_TRUE(block);
  EXPECT_EQ(block->size(), 512u);
  EXPECT_EQ(system->running_count(), 1u);
  input->reset();  // stops and joins the capture
  EXPECT_EQ(system->running_count(), 0u) << "the capture's stream is closed once the input is gone";
}

TEST(CaptureInput, WithoutAnAudioSystemTheOpenFailsWithItsText) {
  CaptureAudio capture(audio::CaptureSystem{});
  auto input = capture.audio_capture_open({.kind = AudioSourceKind::Microphone}, false);
  ASSERT_FALSE(input);
  EXPECT_EQ(input.error().message, "there is no audio system");
}

}  // namespace
}  // namespace tavro::engine
