#include "platform/linux/v4l2_webcams.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "fakes/v4l2/capture_pictures.h"
#include "fakes/v4l2/fake_v4l2_kernel.h"

namespace tavro::platform {
namespace {

using namespace std::chrono_literals;
using fakes::FakeCaptureMode;
using fakes::FakeCaptureNode;

constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 48;

struct WebcamsFixture : ::testing::Test {
  base::testing::TempFolder folder{"tavro-webcams"};
  base::ManualClock clock;
  fakes::FakeV4l2Kernel kernel{folder.path() / "kernel", clock};
  std::unique_ptr<Webcams> webcams = v4l2_webcams(kernel.calls(), kernel.loopback_paths().nodes);

  std::string yuyv_webcam(int number, std::vector<std::uint8_t> picture = fakes::yuyv_quadrants(kWidth, kHeight)) {
    return kernel.add_capture(
        number, {.card = "USB Video", .modes = {{V4L2_PIX_FMT_YUYV, kWidth, kHeight, {{1, 30}}}}, .picture = picture});
  }

  std::unique_ptr<WebcamStream> opened(const std::string& node, std::optional<WebcamMode> mode = std::nullopt) {
    auto stream = webcams->open(node, mode);
    EXPECT_TRUE(stream) << stream.error().message;
    return stream ? std::move(*stream) : nullptr;
  }

  // next_picture: the picture that comes once a frame's time has passed.
  Result<std::optional<std::span<const std::uint8_t>>> next_picture(WebcamStream& stream) {
    clock.advance(34ms);
    return stream.read(0ms);
  }
};

// The picture's four quadrants, each looked at in its middle, in its colour (within what YUV and JPEG keep).
void expect_quadrants(std::span<const std::uint8_t> bgra, std::uint32_t width, std::uint32_t height) {
  ASSERT_EQ(bgra.size(), std::size_t{width} * 4 * height);
  for (const auto& [x, y] : {std::pair{width / 4, height / 4}, std::pair{3 * width / 4, height / 4},
                             std::pair{width / 4, 3 * height / 4}, std::pair{3 * width / 4, 3 * height / 4}}) {
    const fakes::Rgb want = fakes::quadrant_at(width, height, x, y);
    const std::uint8_t* pixel = &bgra[(std::size_t{y} * width + x) * 4];
    SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
    EXPECT_NEAR(pixel[0], want.b, 24);
    EXPECT_NEAR(pixel[1], want.g, 24);
    EXPECT_NEAR(pixel[2], want.r, 24);
  }
}

TEST_F(WebcamsFixture, ListsTheCaptureNodesByCardName) {
  kernel.add_capture(0, {.card = "Integrated Camera"});
  kernel.add_capture(1, {.card = "Integrated Camera", .device_caps = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING});
  kernel.add_loopback(2, {.label = "Tavro Camera"});  // no writer: it offers output only
  kernel.add_capture(3, {.card = "\xff\xfe bad"});
  kernel.add_capture(4, {.card = ""});
  kernel.add_capture(5, {.card = "Held", .open_errno = EACCES});
  kernel.add_capture(10, {.card = "USB Video"});
  const std::string dev = kernel.loopback_paths().nodes.string();
  const auto devices = webcams->devices();
  ASSERT_TRUE(devices) << devices.error().message;
  EXPECT_EQ(*devices, (std::vector<WebcamNode>{{dev + "/video0", "Integrated Camera"},
                                               {dev + "/video3", ""},
                                               {dev + "/video4", ""},
                                               {dev + "/video10", "USB Video"}}));
}

TEST_F(WebcamsFixture, ListingAMissingFolderFails) {
  auto missing = v4l2_webcams(kernel.calls(), folder.path() / "no-dev");
  const auto devices = missing->devices();
  ASSERT_FALSE(devices);
  EXPECT_EQ(devices.error().kind, ErrorKind::Io);
}

TEST_F(WebcamsFixture, ModesHaveTheirRatesAndLeaveOutWhatCannotBeConverted) {
  const std::string node = kernel.add_capture(0, {.card = "USB Video",
                                                  .modes = {{V4L2_PIX_FMT_YUYV, 640, 480, {{1, 30}, {1, 15}}},
                                                            {V4L2_PIX_FMT_YUYV, 1280, 720, {{1, 15}}},
                                                            {V4L2_PIX_FMT_H264, 1280, 720, {{1, 30}}},
                                                            {V4L2_PIX_FMT_MJPEG, 1920, 1080, {{1001, 30000}}},
                                                            {V4L2_PIX_FMT_MJPEG, 320, 240, {}},
                                                            {V4L2_PIX_FMT_MJPEG, 160, 120, {{0, 0}}},
                                                            {V4L2_PIX_FMT_RGB24, 800, 600, {{1, 25}}, true}}});
  const auto modes = webcams->modes(node);
  ASSERT_TRUE(modes) << modes.error().message;
  EXPECT_EQ(*modes, (std::vector<WebcamMode>{
                        {640, 480, 30, 1, V4L2_PIX_FMT_YUYV},
                        {640, 480, 15, 1, V4L2_PIX_FMT_YUYV},
                        {1280, 720, 15, 1, V4L2_PIX_FMT_YUYV},
                        {1920, 1080, 30000, 1001, V4L2_PIX_FMT_MJPEG},
                        {320, 240, 30, 1, V4L2_PIX_FMT_MJPEG},  // no interval listed
                        {160, 120, 0, 0, V4L2_PIX_FMT_MJPEG},   // an interval of 0: no rate at all
                        {800, 600, 25, 1, V4L2_PIX_FMT_RGB24},  // a range: its largest size
                    }));
  EXPECT_FALSE(v4l2_convertible(V4L2_PIX_FMT_H264));
}

TEST_F(WebcamsFixture, OpensInTheModeAskedAndFallsBackToTheDevicesOwn) {
  const std::string node = kernel.add_capture(
      0, {.card = "USB Video",
          .modes = {{V4L2_PIX_FMT_YUYV, 640, 480, {{1, 30}}}, {V4L2_PIX_FMT_MJPEG, 1280, 720, {{1, 30}}}}});
  {
    auto stream = opened(node, WebcamMode{1280, 720, 30, 1, V4L2_PIX_FMT_MJPEG});
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->output(), (WebcamOutput{1280, 720, 1280 * 4}));
    EXPECT_EQ(kernel.capture_format(node)->pixelformat, V4L2_PIX_FMT_MJPEG);
    EXPECT_EQ(kernel.capture_streams(node), 1u);
  }
  EXPECT_EQ(kernel.capture_streams(node), 0u);
  EXPECT_EQ(kernel.open_files(node), 0u);
  // A size the device lacks leaves the one it has.
  auto stream = opened(node, WebcamMode{4000, 3000, 30, 1, V4L2_PIX_FMT_YUYV});
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->output(), (WebcamOutput{1280, 720, 1280 * 4}));
}

TEST_F(WebcamsFixture, AYuyvPictureArrivesUprightInItsColours) {
  const std::string node = yuyv_webcam(0);
  auto stream = opened(node);
  ASSERT_TRUE(stream);
  // Nothing before a frame's time has passed.
  const auto early = stream->read(0ms);
  ASSERT_TRUE(early) << early.error().message;
  EXPECT_FALSE(*early);
  for (int i = 0; i < 6; ++i) {  // more pictures than buffers: each goes back to the device
    const auto picture = next_picture(*stream);
    ASSERT_TRUE(picture) << picture.error().message;
    ASSERT_TRUE(*picture);
    expect_quadrants(**picture, kWidth, kHeight);
  }
}

TEST_F(WebcamsFixture, AnMjpegPictureIsDecodedUprightInItsColours) {
  const auto jpeg = fakes::jpeg_quadrants(kWidth, kHeight, folder.path());
  ASSERT_TRUE(jpeg) << jpeg.error().message;
  const std::string node = kernel.add_capture(
      0, {.card = "USB Video", .modes = {{V4L2_PIX_FMT_MJPEG, kWidth, kHeight, {{1, 30}}}}, .picture = *jpeg});
  auto stream = opened(node);
  ASSERT_TRUE(stream);
  const auto picture = next_picture(*stream);
  ASSERT_TRUE(picture) << picture.error().message;
  ASSERT_TRUE(*picture);
  expect_quadrants(**picture, kWidth, kHeight);
}

TEST_F(WebcamsFixture, AShortOrDamagedPictureComesShortSoItShowsBlack) {
  std::vector<std::uint8_t> truncated = fakes::yuyv_quadrants(kWidth, kHeight);
  truncated.resize(truncated.size() / 2);
  auto stream = opened(yuyv_webcam(0, truncated));
  ASSERT_TRUE(stream);
  const auto picture = next_picture(*stream);
  ASSERT_TRUE(picture) << picture.error().message;
  ASSERT_TRUE(*picture);
  EXPECT_LT((*picture)->size(), std::size_t{kWidth} * 4 * kHeight);

  const std::string mjpeg = kernel.add_capture(1, {.card = "USB Video",
                                                   .modes = {{V4L2_PIX_FMT_MJPEG, kWidth, kHeight, {{1, 30}}}},
                                                   .picture = std::vector<std::uint8_t>(500, 0x5a)});
  auto damaged = opened(mjpeg);
  ASSERT_TRUE(damaged);
  const auto garbage = next_picture(*damaged);
  ASSERT_TRUE(garbage) << garbage.error().message;
  ASSERT_TRUE(*garbage);
  EXPECT_LT((*garbage)->size(), std::size_t{kWidth} * 4 * kHeight);
}

TEST_F(WebcamsFixture, AFormatThatCannotBeConvertedDoesNotOpen) {
  const std::string node = kernel.add_capture(0, {.card = "Odd",
                                                  .modes = {{V4L2_PIX_FMT_H264, kWidth, kHeight, {{1, 30}}}},
                                                  .picture = std::vector<std::uint8_t>(kWidth * kHeight, 1)});
  const auto stream = webcams->open(node, std::nullopt);
  ASSERT_FALSE(stream);
  EXPECT_EQ(stream.error().kind, ErrorKind::Unsupported);
  EXPECT_EQ(kernel.open_files(node), 0u);
}

TEST_F(WebcamsFixture, ANodeWithoutAPictureSizeOrNotCapturingDoesNotOpen) {
  const std::string empty = kernel.add_capture(0, {.card = "Zero", .modes = {{V4L2_PIX_FMT_YUYV, 0, 0, {}}}});
  const auto zero = webcams->open(empty, std::nullopt);
  ASSERT_FALSE(zero);
  EXPECT_EQ(zero.error().kind, ErrorKind::Unsupported);

  const std::string loopback = kernel.add_loopback(7, {.label = "Tavro Camera"});
  EXPECT_FALSE(webcams->open(loopback, std::nullopt));
  EXPECT_FALSE(webcams->open(kernel.loopback_paths().nodes.string() + "/video9", std::nullopt));
}

TEST_F(WebcamsFixture, UnpluggingMidStreamFailsTheNextReadAsGone) {
  const std::string node = yuyv_webcam(0);
  auto stream = opened(node);
  ASSERT_TRUE(stream);
  ASSERT_TRUE(next_picture(*stream));
  kernel.vanish(node);
  const auto gone = next_picture(*stream);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().kind, ErrorKind::NotFound);
}

// A read waits on the clock for the device's next picture.
TEST_F(WebcamsFixture, AReadWaitsForTheNextPicture) {
  auto stream = opened(yuyv_webcam(0));
  ASSERT_TRUE(stream);
  Result<std::optional<std::span<const std::uint8_t>>> picture = std::optional<std::span<const std::uint8_t>>();
  std::thread reader([&] { picture = stream->read(100ms); });
  // The poll waits for the picture due a frame's time after the stream started, not for its 100 ms.
  EXPECT_TRUE(clock.step(50ms));
  reader.join();
  ASSERT_TRUE(picture) << picture.error().message;
  EXPECT_TRUE(*picture);
}

// A real webcam, where TAVRO_TEST_WEBCAM names its node (never on CI).
TEST(V4l2Webcams, ARealWebcamStreams) {
  const char* node = std::getenv("TAVRO_TEST_WEBCAM");
  if (!node || !*node) GTEST_SKIP() << "no webcam here: set TAVRO_TEST_WEBCAM to a node such as /dev/video0";
  auto webcams = v4l2_webcams();
  const auto modes = webcams->modes(node);
  ASSERT_TRUE(modes) << modes.error().message;
  auto stream = webcams->open(node, modes->empty() ? std::nullopt : std::optional(modes->front()));
  ASSERT_TRUE(stream) << stream.error().message;
  const WebcamOutput output = (*stream)->output();
  for (int i = 0; i < 50; ++i) {
    const auto picture = (*stream)->read(100ms);
    ASSERT_TRUE(picture) << picture.error().message;
    if (*picture && (*picture)->size() == std::size_t{output.width} * 4 * output.height) return;
  }
  FAIL() << "no whole picture within 5 s";
}

}  // namespace
}  // namespace tavro::platform
