#include "audio/capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/internal/capture_test_support.h"

namespace tavro::audio::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

class CaptureTest : public CaptureFixture {};

TEST_F(CaptureTest, StartRefusesBadInputAndRunsOnANamedThread) {
  auto no_audio = capture_start({}, {.audio = nullptr, .app_sound = nullptr, .clock = &clock});
  ASSERT_FALSE(no_audio);
  EXPECT_EQ(no_audio.error(), (Error{ErrorKind::InvalidInput, "there is no audio system"}));
  auto no_interval = capture_start({.check_every = base::Duration::zero()}, system());
  ASSERT_FALSE(no_interval);
  EXPECT_EQ(no_interval.error().message, "the check interval must be positive");

  auto capture = start({});
  ASSERT_EQ(next_status(capture), opened("Mic", 16000, 1));
  EXPECT_THAT(base::live_thread_names(), Contains("tavro-audio"));
  capture_stop(capture);
  EXPECT_THAT(base::live_thread_names(), Not(Contains("tavro-audio")));
}

TEST_F(CaptureTest, ListsNamedDevicesWithTheDefaultMarked) {
  audio->set_devices(
      AudioDirection::Output,
      {{.id = "spk", .name = "Speakers"}, {.id = "hdmi", .name = ""}, {.id = "hp", .name = "Headphones"}});
  audio->set_default(AudioDirection::Output, "hp");
  EXPECT_THAT(audio_device_names(*audio, true).value(),
              ElementsAre(DeviceEntry{"Speakers", false}, DeviceEntry{"Headphones", true}));
  EXPECT_THAT(audio_device_names(*audio, false).value(), ElementsAre(DeviceEntry{"Mic", true}));

  audio->set_default(AudioDirection::Output, std::nullopt);
  EXPECT_THAT(audio_device_names(*audio, true).value(),
              ElementsAre(DeviceEntry{"Speakers", false}, DeviceEntry{"Headphones", false}));
  audio->set_default(AudioDirection::Output, "gone");
  EXPECT_THAT(audio_device_names(*audio, true).value(),
              ElementsAre(DeviceEntry{"Speakers", false}, DeviceEntry{"Headphones", false}));

  audio->fail_all(Error{ErrorKind::Unavailable, "Connection refused"});
  auto failed = audio_device_names(*audio, true);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().display(), "audio system error: Connection refused");
}

TEST(AudioErrorDisplay, WritesEachKindsText) {
  const std::pair<AudioError, std::string> rows[] = {
      {{AudioErrorKind::NoDevice, ""}, "no audio device found"},
      {{AudioErrorKind::NoMatch, "usb mic"}, "no audio device matching \"usb mic\""},
      {{AudioErrorKind::UnsupportedRate, "44101"}, "unsupported device sample rate 44101 Hz"},
      {{AudioErrorKind::UnsupportedFormat, "u32"}, "unsupported device sample format u32"},
      {{AudioErrorKind::System, "Connection refused"}, "audio system error: Connection refused"},
      {{AudioErrorKind::AppSound, "the app list failed"}, "app sound: the app list failed"},
      {{AudioErrorKind::PcSoundWithoutOwn, "x"}, "the PC's sound without Tavro's own: x"},
  };
  for (const auto& [error, expected] : rows) EXPECT_EQ(error.display(), expected);
  EXPECT_EQ(to_error({AudioErrorKind::NoMatch, "x"}).kind, ErrorKind::NotFound);
  EXPECT_EQ(to_error({AudioErrorKind::UnsupportedFormat, "u32"}).kind, ErrorKind::Unsupported);
}

}  // namespace
}  // namespace tavro::audio::testing
