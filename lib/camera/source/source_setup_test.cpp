/*
 * Checks the reader settings at three depths: the bytes of the no-signal picture, the settings as
 * a fake camera records them, and the pictures a reader takes through the V4L2 code over a fake
 * kernel. The last runs on a manual clock, so a frame grows stale by advancing time, without
 * sleeping.
 */
#include "camera/source/source_setup.h"

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "camera/frame_channel.h"
#include "camera/source/no_signal.h"
#include "fakes/v4l2/fake_v4l2_kernel.h"
#include "platform/fake/fake_loopback_camera.h"
#include "platform/linux/v4l2_loopback.h"

namespace tavro::camera {
namespace {

using namespace std::chrono_literals;

std::vector<std::uint8_t> no_signal_bytes() {
  auto frame = std::make_unique<Nv12Frame>();
  fill_no_signal_frame(*frame);
  return {frame->begin(), frame->end()};
}

TEST(NoSignalFrame, IsDarkGreyWithAlternatingChroma) {
  const auto bytes = no_signal_bytes();
  // Luma takes 1280 x 720 = 921,600 bytes, so 921,599 is its last index and chroma starts at
  // 921,600; the half-size chroma plane brings the total to 1,382,400.
  ASSERT_EQ(bytes.size(), 1'382'400u);
  EXPECT_EQ(bytes[0], 30);
  EXPECT_EQ(bytes[921'599], 30);
  EXPECT_EQ(bytes[921'600], 0x82);
  EXPECT_EQ(bytes[921'601], 0x7F);
  EXPECT_EQ(bytes[1'382'398], 0x82);
  EXPECT_EQ(bytes[1'382'399], 0x7F);
}

TEST(CameraSourceReaderSetup, IsThirtyFramesRepeatedAndNoSignalAfterASecond) {
  const platform::ReaderSetup setup = camera_source_reader_setup();
  EXPECT_EQ(setup.frames_per_second, 30u);
  EXPECT_TRUE(setup.repeat_last_frame);
  EXPECT_EQ(setup.stale_ms, 1000u);
  EXPECT_EQ(setup.stale_picture, no_signal_bytes());

  platform::FakeLoopbackCamera camera;
  camera.add_node("/dev/video7", std::string(kCameraLabel));
  // Opening the section must pass on the same settings, so what the node recorded is compared
  // whole.
  auto section = frame_section_open(camera);
  ASSERT_TRUE(section) << section.error().message;
  EXPECT_EQ(camera.reader_setup("/dev/video7"), setup);
}

// The whole road over the kernel stand-in: the program's frames as a reader takes them, and the no-signal
// picture once the program has been silent for longer than a second.
TEST(CameraSourceReaderSetup, AReaderSeesTheProgramsFramesThenNoSignal) {
  base::testing::TempFolder folder{"tavro-camera-source"};
  base::ManualClock clock;
  fakes::FakeV4l2Kernel kernel(folder.path(), clock);
  const std::string node = kernel.add_loopback(7, {.label = std::string(kCameraLabel)});
  auto camera = platform::v4l2_loopback_camera(kernel.calls(), clock, kernel.loopback_paths());
  auto section = frame_section_open(*camera);
  ASSERT_TRUE(section) << section.error().message;
  EXPECT_EQ(section->node, node);
  const int reader = kernel.reader_open(node);
  EXPECT_EQ(kernel.reader_take(reader), no_signal_bytes());  // the plain first frame

  auto frame = std::make_unique<Nv12Frame>();
  for (std::uint8_t stamp = 1; stamp <= 3; ++stamp) {
    frame->fill(stamp);
    ASSERT_TRUE(frame_publish(*section, *frame));
    // A step of 33 ms stays far below the stale limit, so the reader still gets the frame just
    // published.
    clock.advance(33ms);
    EXPECT_EQ(kernel.reader_take(reader), std::vector<std::uint8_t>(frame->begin(), frame->end()));
  }
  // The third frame is already 33 ms old, so this makes it 1,033 ms old, clearly past the limit of
  // 1,000.
  clock.advance(1000ms);
  EXPECT_EQ(kernel.reader_take(reader), no_signal_bytes());

  kernel.vanish(node);
  auto gone = frame_publish(*section, *frame);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().message, kDeviceGone);
  kernel.reader_close(reader);
}

}  // namespace
}  // namespace tavro::camera
