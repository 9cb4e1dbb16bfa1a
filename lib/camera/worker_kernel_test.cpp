// The camera worker over the kernel stand-in: the Linux loopback camera and the Linux webcams, as the program
// runs them, with the stand-in's reader standing for a watching application.
#include <linux/videodev2.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "camera/frame_layout.h"
#include "camera/testing/pictures.h"
#include "camera/worker.h"
#include "fakes/v4l2/capture_pictures.h"
#include "fakes/v4l2/fake_v4l2_kernel.h"
#include "platform/linux/v4l2_loopback.h"
#include "platform/linux/v4l2_webcams.h"
#include "test_paths.h"

namespace tavro::camera {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::uint32_t kWebcamWidth = 640;
constexpr std::uint32_t kWebcamHeight = 360;

std::vector<std::uint8_t> worker_kernel_read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class KernelRig {
 public:
  KernelRig() {
    camera_node = kernel.add_loopback(7, {.label = std::string(kCameraLabel)});
    webcam_node = kernel.add_capture(0, {.card = "USB Video",
                                         .modes = {{V4L2_PIX_FMT_YUYV, 320, 180, {{1, 30}}},
                                                   {V4L2_PIX_FMT_YUYV, kWebcamWidth, kWebcamHeight, {{1, 30}}}},
                                         .picture = fakes::yuyv_quadrants(kWebcamWidth, kWebcamHeight)});
  }

  std::expected<CameraHandle, std::string> start() {
    return camera_start({clock, *camera, *webcams}, " usb ", CaptionLook{},
                        worker_kernel_read_bytes(TAVRO_CAPTION_FONT));
  }
  // await_webcam: the webcam's reader thread, which the frame loop starts once it sees a watcher, has waited on
  // the clock for a picture: before that, the clock does not know to wait for it, and on a busy machine the frames
  // a test runs could all go by before its first picture.
  [[nodiscard]] bool await_webcam() { return kernel.await_capture_wait(webcam_node, 30s); }
  void run(base::Duration d) {
    const base::SteadyTime end = clock.now() + d;
    while (clock.now() < end && clock.step(end - clock.now())) {
    }
    (void)clock.step(1ns);
  }
  base::Duration drop(std::optional<CameraHandle>& handle) {
    const base::SteadyTime from = clock.now();
    std::atomic<bool> dropped{false};
    std::thread dropper([&] {
      handle.reset();
      dropped.store(true);
    });
    while (!dropped.load() && clock.step(10ms, [&] { return dropped.load(); })) {
    }
    dropper.join();
    return clock.now() - from;
  }

  base::testing::TempFolder folder{"tavro-camera-kernel"};
  base::ManualClock clock;
  fakes::FakeV4l2Kernel kernel{folder.path(), clock};
  std::unique_ptr<platform::LoopbackCamera> camera =
      platform::v4l2_loopback_camera(kernel.calls(), clock, kernel.loopback_paths());
  std::unique_ptr<platform::Webcams> webcams = platform::v4l2_webcams(kernel.calls(), kernel.loopback_paths().nodes);
  std::string camera_node;
  std::string webcam_node;
};

// The colour a reader's picture has at (x, y) of the canvas, which the 16:9 webcam picture fills.
void expect_colour(const BgraImage& picture, std::uint32_t x, std::uint32_t y, fakes::Rgb want) {
  const std::uint8_t* pixel = &picture.bytes[(std::size_t{y} * WIDTH + x) * 4];
  SCOPED_TRACE(::testing::Message() << "at " << x << "," << y);
  EXPECT_NEAR(pixel[0], want.b, 40);
  EXPECT_NEAR(pixel[1], want.g, 40);
  EXPECT_NEAR(pixel[2], want.r, 40);
}

TEST(CameraOverTheKernel, AReaderSeesTheWebcamWithTheCaptionAndTheWebcamClosesAfter) {
  KernelRig rig;
  auto started = rig.start();
  ASSERT_TRUE(started) << started.error();
  std::optional<CameraHandle> handle(std::move(*started));

  // Nobody watches: the webcam stays off and the snapshot empty.
  rig.run(1s);
  EXPECT_EQ(rig.kernel.capture_streams(rig.webcam_node), 0u);
  EXPECT_EQ(camera_state(*handle), CameraSnapshot{});

  const int reader = rig.kernel.reader_open(rig.camera_node);
  camera_show_caption(*handle, "Hello from the virtual camera");
  rig.run(600ms);
  ASSERT_TRUE(rig.await_webcam()) << "the webcam's reader never waited for a picture";
  rig.run(200ms);
  EXPECT_EQ(camera_state(*handle), (CameraSnapshot{"USB Video", true, false}));
  EXPECT_EQ(rig.kernel.capture_streams(rig.webcam_node), 1u);
  // The best mode was asked for: 640 x 360 is nearer 1280 x 720 than 320 x 180.
  EXPECT_EQ(rig.kernel.capture_format(rig.webcam_node)->width, kWebcamWidth);
  const auto frame = rig.kernel.reader_take(reader);
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->size(), NV12_SIZE);
  const BgraImage picture = testing::nv12_to_bgra(*frame);
  EXPECT_TRUE(testing::png_save(picture, fs::path(TAVRO_CAMERA_PICTURES) / "kernel-reader-frame.png"));
  // The webcam's quadrants, upright, above the caption; the caption's dark box over the lower ones.
  expect_colour(picture, 100, 100, fakes::kQuadrants[0]);
  expect_colour(picture, WIDTH - 100, 100, fakes::kQuadrants[1]);
  expect_colour(picture, 100, HEIGHT - 20, fakes::kQuadrants[2]);
  const std::uint8_t* caption = &picture.bytes[(std::size_t{600} * WIDTH + WIDTH - 400) * 4];
  EXPECT_LT(caption[0] + caption[1] + caption[2], 3 * 140);  // white beneath, darkened by the box

  // The readers' scan of /proc may be up to its interval old; two seconds after it sees none, the loop idles.
  rig.kernel.reader_close(reader);
  rig.run(1900ms);
  EXPECT_EQ(rig.kernel.capture_streams(rig.webcam_node), 1u);
  rig.run(platform::kHolderScanEvery + 200ms);
  EXPECT_EQ(rig.kernel.capture_streams(rig.webcam_node), 0u);
  EXPECT_FALSE(camera_state(*handle).in_use);
  rig.drop(handle);
  EXPECT_EQ(rig.kernel.open_files(rig.webcam_node), 0u);
}

TEST(CameraOverTheKernel, AnUnpluggedWebcamLeavesThePlainFrame) {
  KernelRig rig;
  auto started = rig.start();
  ASSERT_TRUE(started) << started.error();
  std::optional<CameraHandle> handle(std::move(*started));
  const int reader = rig.kernel.reader_open(rig.camera_node);
  rig.run(300ms);
  ASSERT_TRUE(rig.await_webcam()) << "the webcam's reader never waited for a picture";
  ASSERT_FALSE(camera_state(*handle).no_webcam);
  rig.kernel.vanish(rig.webcam_node);
  rig.run(300ms);
  EXPECT_TRUE(camera_state(*handle).no_webcam);
  EXPECT_TRUE(camera_state(*handle).in_use);
  const auto frame = rig.kernel.reader_take(reader);
  ASSERT_TRUE(frame);
  // The plain frame's dark blue-grey where the webcam's red was.
  const BgraImage picture = testing::nv12_to_bgra(*frame);
  expect_colour(picture, 100, 100, {0x0F, 0x11, 0x14});
  rig.drop(handle);
}

}  // namespace
}  // namespace tavro::camera
