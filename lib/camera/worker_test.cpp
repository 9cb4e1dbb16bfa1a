#include "camera/worker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/testing/eventually.h"
#include "camera/testing/pictures.h"
#include "platform/fake/fake_loopback_camera.h"
#include "platform/fake/fake_webcams.h"
#include "test_paths.h"

namespace tavro::camera {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::FakeLoopbackCamera;
using platform::FakeNode;
using platform::FakeWebcam;
using platform::FakeWebcams;

constexpr const char* kWorkerNode = "/dev/video7";
constexpr const char* kWorkerWebcamNode = "/dev/video0";

bool camera_thread_live() {
  const auto names = base::live_thread_names();
  return std::find(names.begin(), names.end(), "tavro-camera") != names.end();
}

std::vector<std::uint8_t> worker_read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Eight vertical colour bars, 640 x 360 (B, G, R, X).
FakeWebcam bars_webcam() {
  static constexpr std::uint8_t kBars[8][3] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                                               {255, 0, 255},   {0, 0, 255},   {255, 0, 0},   {0, 0, 0}};
  std::vector<std::uint8_t> picture;
  for (int y = 0; y < 360; ++y) {
    for (int x = 0; x < 640; ++x) {
      const auto& bar = kBars[x / 80];
      picture.insert(picture.end(), {bar[0], bar[1], bar[2], 0});
    }
  }
  return {
      .name = "USB Video", .modes = {{640, 360, 30, 1}}, .output = {640, 360, 640 * 4}, .picture = std::move(picture)};
}

class WorkerRig {
 public:
  WorkerRig() {
    camera.add_node(kWorkerNode, std::string(kCameraLabel));
    webcams.add(kWorkerWebcamNode, bars_webcam());
  }

  std::expected<CameraHandle, std::string> start(std::optional<std::vector<std::uint8_t>> font = std::nullopt) {
    return camera_start({clock, camera, webcams}, std::nullopt, CaptionLook{}, std::move(font));
  }
  void run(base::Duration d) {
    const base::SteadyTime end = clock.now() + d;
    while (clock.now() < end && clock.step(end - clock.now())) {
    }
    (void)clock.step(1ns);  // what the last move woke has run its course
  }
  // drop: the handle dropped while the clock moves; answers the clock time it took. The clock moves only once
  // the dropping thread runs: started on a busy machine, it could come to the drop frames of the clock later.
  base::Duration drop(std::optional<CameraHandle>& handle) {
    std::atomic<bool> dropping{false};
    std::atomic<bool> dropped{false};
    std::thread dropper([&] {
      dropping.store(true);
      handle.reset();
      dropped.store(true);
    });
    while (!dropping.load()) std::this_thread::yield();
    const base::SteadyTime from = clock.now();
    while (!dropped.load() && clock.step(10ms, [&] { return dropped.load(); })) {
    }
    dropper.join();
    return clock.now() - from;
  }

  base::ManualClock clock;
  FakeLoopbackCamera camera;
  FakeWebcams webcams{clock};
};

TEST(CameraStart, RunsUntilTheHandleIsDropped) {
  WorkerRig rig;
  auto started = rig.start();
  ASSERT_TRUE(started) << started.error();
  std::optional<CameraHandle> handle(std::move(*started));
  EXPECT_TRUE(camera_thread_live());
  EXPECT_TRUE(rig.camera.attached(kWorkerNode));  // applications can pick the camera from now on
  rig.run(1s);
  EXPECT_EQ(camera_state(*handle), CameraSnapshot{});
  rig.camera.reader_start(kWorkerNode);
  rig.run(300ms);
  // The worker has seen the reader by now, but the webcam opens on its capture's own thread: on a busy machine
  // its name comes after the frame that showed the reader, and the next frame's snapshot only once the clock
  // moves on by a frame, so the clock moves while the test waits.
  const CameraSnapshot reading{"USB Video", true, false};
  EXPECT_TRUE(base::testing::eventually([&] {
    if (camera_state(*handle) == reading) return true;
    rig.run(kFramePeriod);
    return false;
  }));
  EXPECT_EQ(camera_state(*handle), reading);
  EXPECT_LE(rig.drop(handle), kFramePeriod + kReadWait);
  EXPECT_FALSE(camera_thread_live());
  EXPECT_FALSE(rig.camera.attached(kWorkerNode));
  EXPECT_EQ(rig.webcams.streams(kWorkerWebcamNode), 0u);
}

TEST(CameraStart, AnActivationThatFailsGivesItsCodeAndLeavesNoThread) {
  struct FailCase {
    std::optional<FakeNode> node;
    std::string error;
  };
  const std::vector<FailCase> cases = {
      {FakeNode{.label = std::string(kCameraLabel), .open_error = "Permission denied"},
       "open /dev/video7: Permission denied (0x0000000d)"},
      {std::nullopt, "open Tavro Camera: no such device (0x00000000)"},
  };
  for (const FailCase& c : cases) {
    base::ManualClock clock;
    FakeLoopbackCamera camera;
    FakeWebcams webcams(clock);
    if (c.node) camera.add_node(kWorkerNode, *c.node);
    auto started = camera_start({clock, camera, webcams}, std::nullopt, CaptionLook{}, std::nullopt);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), c.error);
    EXPECT_FALSE(camera_thread_live());
  }
}

// A camera whose device listing throws: the worker dies before it reports.
class ThrowingCamera final : public platform::LoopbackCamera {
 public:
  Result<std::string> find(std::string_view) override { throw std::runtime_error("broken"); }
  std::expected<std::unique_ptr<platform::LoopbackWriter>, platform::AttachError> attach(
      const std::string&, const platform::VideoFormat&, const platform::ReaderSetup&) override {
    return std::unexpected(platform::AttachError{});
  }
};

TEST(CameraStart, AWorkerThatDiesBeforeReportingEnds) {
  base::ManualClock clock;
  ThrowingCamera camera;
  FakeWebcams webcams(clock);
  auto started = camera_start({clock, camera, webcams}, std::nullopt, CaptionLook{}, std::nullopt);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), kCameraThreadEnded);
}

TEST(ErrorCodeText, NamesTheSystemErrorWhoseTextEndsTheMessage) {
  EXPECT_EQ(error_code_text("open /dev/video7: Permission denied"), "open /dev/video7: Permission denied (0x0000000d)");
  EXPECT_EQ(error_code_text("open /dev/video7: No such device"), "open /dev/video7: No such device (0x00000013)");
  EXPECT_EQ(error_code_text("the camera's frame section has another layout"),
            "the camera's frame section has another layout (0x00000000)");
}

// A reader sees the webcam's bars with the caption in the lower third; the webcam closes 2 s after it stops.
TEST(CameraStart, AReaderSeesTheWebcamWithTheCaption) {
  WorkerRig rig;
  auto started = rig.start(worker_read_bytes(TAVRO_CAPTION_FONT));
  ASSERT_TRUE(started) << started.error();
  std::optional<CameraHandle> handle(std::move(*started));
  rig.camera.reader_start(kWorkerNode);
  camera_show_caption(*handle, "  Hello from the   virtual camera ");
  rig.run(500ms);
  const auto frame = rig.camera.frames(kWorkerNode).back();
  const BgraImage picture = testing::nv12_to_bgra(frame);
  EXPECT_TRUE(testing::png_save(picture, fs::path(TAVRO_CAMERA_PICTURES) / "reader-frame.png"));
  // The bars above the caption: white on the left, black on the right (row 100).
  EXPECT_GT(frame[100 * WIDTH + 40], 200);
  EXPECT_LT(frame[100 * WIDTH + WIDTH - 40], 40);
  // The caption's dark box across the middle of the lower third, where the bars are bright.
  EXPECT_LT(frame[600 * WIDTH + 400], 120);
  camera_clear_caption(*handle);
  rig.run(100ms);
  EXPECT_GT(rig.camera.frames(kWorkerNode).back()[600 * WIDTH + 400], 120);

  rig.camera.reader_stop(kWorkerNode);
  rig.run(1900ms);
  EXPECT_EQ(rig.webcams.streams(kWorkerWebcamNode), 1u);
  rig.run(400ms);
  EXPECT_EQ(rig.webcams.streams(kWorkerWebcamNode), 0u);
  EXPECT_FALSE(camera_state(*handle).in_use);
  rig.drop(handle);
}

}  // namespace
}  // namespace tavro::camera
