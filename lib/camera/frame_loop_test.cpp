/*
 * Runs the frame loop on its own thread against fake devices, with time held by a manual clock
 * that the test thread moves, so seconds of streaming pass without real waiting. A loop test
 * builds a LoopRig, lets readers, webcams or captions come and go, advances the clock with run()
 * and then looks at the last frame, the snapshot or the fakes' counters. Whatever a test replaces
 * in rig.loop has to be replaced before start(), because the loop's thread uses it from then on.
 * The slot tests at the end need neither thread nor rig.
 */
#include "camera/frame_loop.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "platform/fake/fake_loopback_camera.h"
#include "platform/fake/fake_webcams.h"

namespace tavro::camera {
namespace {

using namespace std::chrono_literals;
using platform::FakeLoopbackCamera;
using platform::FakeWebcam;
using platform::FakeWebcams;

constexpr const char* kFrameLoopNode = "/dev/video7";
constexpr const char* kFrameLoopWebcamNode = "/dev/video0";
// Where the overlay lands: a luma byte of row 600, and one of row 100 above it.
constexpr std::size_t kCaptionLuma = 600 * WIDTH + 640;
// The overlay covers rows 480 to 719, so row 600 lies 120 rows inside it, while row 100 shows the
// picture alone, whatever the caption does.
constexpr std::size_t kTopLuma = 100 * WIDTH + 640;
// White in limited-range video luma, where black is 16 and white 235.
constexpr std::uint8_t kWhiteY = 235;

// A 4 x 4 all-red webcam picture (B, G, R, X).
FakeWebcam red_webcam() {
  // 16 pixels of 4 bytes make 64 bytes: four rows of 16.
  std::vector<std::uint8_t> red;
  for (int i = 0; i < 16; ++i) red.insert(red.end(), {0, 0, 255, 0});
  return {.name = "USB Video", .modes = {{4, 4, 30, 1}}, .output = {4, 4, 16}, .picture = red};
}

// An opaque white overlay: a painted caption turns the lower third white.
BgraImage white_overlay() { return {1280, 240, std::vector<std::uint8_t>(std::size_t{1280} * 240 * 4, 255)}; }

// The expected luma comes from the same conversion the loop uses, so the tests do not depend on
// its coefficients or rounding. The canvas is one colour, so one byte stands for the whole plane.
std::uint8_t luma_of_red() {
  Canvas canvas;
  canvas.fill(0, 0, 255);
  auto frame = std::make_unique<Nv12Frame>();
  bgra_to_nv12(canvas, *frame);
  return (*frame)[kTopLuma];
}

// LoopRig: the loop on its own thread over the fakes, on a manual clock the test moves.
class LoopRig {
 public:
  // Starts no thread, which leaves a test room to unplug the webcam or swap a callback first.
  LoopRig() {
    camera.add_node(kFrameLoopNode, std::string(kCameraLabel));
    webcams.add(kFrameLoopWebcamNode, red_webcam());
  }
  // Destroying a joinable std::thread ends the process, so a test that leaves early through an
  // ASSERT still has to pass through stop().
  ~LoopRig() { stop(); }

  // The first activation happens on the test's thread, before the loop exists. If it fails, the
  // ASSERT returns from here with no thread started, and stop() then has nothing to do.
  void start() {
    auto source = sources.activate();
    ASSERT_TRUE(source);
    loop.source = std::move(*source);
    thread_ = std::thread([this] {
      clock.sleep_until(clock.now());  // known to the clock from here on: time waits for its turns
      camera_frame_loop(loop);
      ended_.store(true);
    });
  }

  // run: moves the clock on by `d` as the code would see it.
  void run(base::Duration d) {
    // One step may cover less than what is left, so the remainder is asked for again until the end
    // is reached or the clock answers false.
    const base::SteadyTime end = clock.now() + d;
    while (clock.now() < end && clock.step(end - clock.now())) {
    }
    (void)clock.step(1ns);  // what the last move woke has run its course
  }

  // stop: raises the flag; answers how much clock time the loop took to end.
  base::Duration stop() {
    // After a first stop() the thread is no longer joinable, so the destructor's call returns here
    // with zero.
    if (!thread_.joinable()) return {};
    const base::SteadyTime from = clock.now();
    stop_flag.store(true);
    while (!ended_.load() && clock.step(10ms, [this] { return ended_.load(); })) {
    }
    // The loop uses the source up to its last turn and leaves it in the slot, so the slot is shut
    // down only after the join.
    thread_.join();
    sources.shutdown();
    return clock.now() - from;
  }

  CameraSnapshot snapshot_now() const { return camera_snapshot_read(snapshot); }
  std::size_t frames() const { return camera.frames(kFrameLoopNode).size(); }
  // back() needs at least one frame; the plain picture written on attaching provides it.
  std::vector<std::uint8_t> last_frame() const { return camera.frames(kFrameLoopNode).back(); }
  void show(std::string_view text) { caption_slot_set(caption, text, clock.now()); }

  // The order of these members matters: the slot refers to the camera, the webcams to the clock,
  // and the loop to nearly all of them, so each is declared after what it uses and destroyed
  // before it.
  base::ManualClock clock;
  FakeLoopbackCamera camera;
  CameraSourceSlot sources{camera};
  FakeWebcams webcams{clock};
  base::StopFlag stop_flag{false};
  CaptionSlot caption;
  SnapshotSlot snapshot;
  std::atomic<int> paints{0};
  FrameLoop loop{.clock = clock,
                 .stop = stop_flag,
                 .caption = caption,
                 .snapshot = snapshot,
                 .sources = sources,
                 .webcams = webcams,
                 .paint = [this](std::string_view) -> Result<BgraImage> {
                   // Runs on the loop's thread while the test reads the count, hence the atomic.
                   ++paints;
                   return white_overlay();
                 }};

 private:
  std::thread thread_;
  std::atomic<bool> ended_{false};
};

TEST(FrameLoop, WithoutAReaderWritesNothingAndLeavesTheWebcamOff) {
  LoopRig rig;
  rig.start();
  rig.run(3s);
  EXPECT_EQ(rig.frames(), 1u);  // the plain picture of the attach only
  EXPECT_EQ(rig.snapshot_now(), CameraSnapshot{});
  EXPECT_EQ(rig.webcams.opens(kFrameLoopWebcamNode), 0u);
  EXPECT_TRUE(rig.camera.attached(kFrameLoopNode));  // the camera stays offered
}

TEST(FrameLoop, StreamsWhileAReaderWatchesAndIdlesTwoSecondsAfter) {
  LoopRig rig;
  rig.start();
  rig.run(1s);
  rig.camera.reader_start(kFrameLoopNode);
  // The loop looks for readers once a turn, so one that arrives just after a look is noticed up to
  // 250 ms later.
  rig.run(250ms);  // one idle turn
  EXPECT_TRUE(rig.snapshot_now().in_use);
  const std::size_t before = rig.frames();
  rig.run(1s);
  const std::size_t per_second = rig.frames() - before;
  // A period of 33.3 ms gives 30 frames a second; one either way allows for where the second
  // begins and ends.
  EXPECT_GE(per_second, 29u);
  EXPECT_LE(per_second, 31u);
  EXPECT_EQ(rig.snapshot_now(), (CameraSnapshot{"USB Video", true, false}));
  EXPECT_EQ(rig.webcams.streams(kFrameLoopWebcamNode), 1u);
  EXPECT_EQ(rig.last_frame()[kTopLuma], luma_of_red());

  rig.camera.reader_stop(kFrameLoopNode);
  // A reader counts as gone after 2000 ms: at 1900 ms the loop still streams, and at 2200 ms it
  // has gone idle and let the webcam go.
  rig.run(1900ms);
  EXPECT_TRUE(rig.snapshot_now().in_use);
  rig.run(300ms);
  EXPECT_EQ(rig.snapshot_now(), CameraSnapshot{});
  EXPECT_EQ(rig.webcams.streams(kFrameLoopWebcamNode), 0u);
  const std::size_t idle = rig.frames();
  rig.run(1s);
  EXPECT_EQ(rig.frames(), idle);
}

TEST(FrameLoop, WithoutAWebcamShowsThePlainFrameWithTheCaption) {
  LoopRig rig;
  rig.webcams.unplug(kFrameLoopWebcamNode);
  rig.camera.reader_start(kFrameLoopNode);
  rig.start();
  rig.show("hello");
  rig.run(200ms);
  EXPECT_EQ(rig.snapshot_now(), (CameraSnapshot{std::nullopt, true, true}));
  const auto frame = rig.last_frame();
  EXPECT_EQ(frame[kTopLuma], PLAIN_Y);
  EXPECT_EQ(frame[kCaptionLuma], kWhiteY);
}

TEST(FrameLoop, ShowsACaptionForUnderSevenSeconds) {
  LoopRig rig;
  rig.webcams.unplug(kFrameLoopWebcamNode);
  rig.camera.reader_start(kFrameLoopNode);
  rig.start();
  rig.run(100ms);
  rig.show("two words");
  // The age is cut to whole seconds: 6.9 s counts as 6 and is shown, 7.05 s counts as 7 and is
  // not.
  rig.run(6900ms);
  EXPECT_EQ(rig.last_frame()[kCaptionLuma], kWhiteY);
  rig.run(150ms);
  EXPECT_EQ(rig.last_frame()[kCaptionLuma], PLAIN_Y);

  rig.show("again");  // 0 s
  rig.run(5s);
  rig.show("  again ");  // the same text: not extended
  // 7.1 s after the first show(). Had the repeated text restarted the time, its age would be 2.1 s
  // and the caption would still be there.
  rig.run(2100ms);
  EXPECT_EQ(rig.last_frame()[kCaptionLuma], PLAIN_Y);
  rig.show("something new");
  rig.run(6s);
  EXPECT_EQ(rig.last_frame()[kCaptionLuma], kWhiteY);
  EXPECT_EQ(rig.paints.load(), 3);  // painted once per text, not per frame
}

TEST(FrameLoop, ACaptionThatCannotBePaintedLeavesTheFrameWithoutIt) {
  LoopRig rig;
  rig.webcams.unplug(kFrameLoopWebcamNode);
  rig.camera.reader_start(kFrameLoopNode);
  // A text that fails leaves no overlay behind, so the loop calls this again for each frame while
  // that caption is current.
  rig.loop.paint = [](std::string_view text) -> Result<BgraImage> {
    if (text == "fails") return fail(ErrorKind::Internal, "cairo failed");
    return white_overlay();
  };
  rig.start();
  rig.show("paints");
  rig.run(100ms);
  EXPECT_EQ(rig.last_frame()[kCaptionLuma], kWhiteY);
  rig.show("fails");
  rig.run(100ms);
  EXPECT_EQ(rig.last_frame()[kCaptionLuma], PLAIN_Y);  // not the old frame with the old caption
}

TEST(FrameLoop, UnpluggedWebcamGivesThePlainFrameAndIsNotRestartedUntilIdle) {
  LoopRig rig;
  rig.camera.reader_start(kFrameLoopNode);
  rig.start();
  rig.run(200ms);
  EXPECT_EQ(rig.last_frame()[kTopLuma], luma_of_red());
  rig.webcams.unplug(kFrameLoopWebcamNode);
  rig.run(200ms);
  EXPECT_TRUE(rig.snapshot_now().no_webcam);
  EXPECT_EQ(rig.last_frame()[kTopLuma], PLAIN_Y);
  rig.webcams.add(kFrameLoopWebcamNode, red_webcam());
  rig.run(500ms);
  // The ended capture stays in the loop until it goes idle, and no other is started while one is
  // held.
  EXPECT_EQ(rig.webcams.opens(kFrameLoopWebcamNode), 1u);  // back again: not reopened while streaming goes on
  rig.camera.reader_stop(kFrameLoopNode);
  // Long enough for the reader to count as gone (2000 ms) and for an idle turn to drop the ended
  // capture.
  rig.run(2500ms);
  rig.camera.reader_start(kFrameLoopNode);
  rig.run(500ms);
  EXPECT_EQ(rig.webcams.opens(kFrameLoopWebcamNode), 2u);
  EXPECT_EQ(rig.snapshot_now(), (CameraSnapshot{"USB Video", true, false}));
}

TEST(FrameLoop, AWebcamThreadThatCannotStartIsTriedAgainAfterIdle) {
  LoopRig rig;
  std::atomic<int> starts{0};
  rig.loop.capture_start = [&starts](platform::Webcams&, base::Clock&,
                                     std::optional<std::string>) -> Result<WebcamCapture> {
    ++starts;
    return fail(ErrorKind::Unavailable, "the webcam thread could not start");
  };
  rig.camera.reader_start(kFrameLoopNode);
  rig.start();
  rig.run(500ms);
  // Several frames went out in these 500 ms, yet the failure is remembered and the start is not
  // repeated for each.
  EXPECT_EQ(starts.load(), 1);
  EXPECT_EQ(rig.snapshot_now(), (CameraSnapshot{std::nullopt, true, true}));
  EXPECT_EQ(rig.last_frame()[kTopLuma], PLAIN_Y);
  rig.camera.reader_stop(kFrameLoopNode);
  rig.run(2500ms);
  rig.camera.reader_start(kFrameLoopNode);
  rig.run(500ms);
  // `starts` is declared after the rig and so destroyed before it; the thread that counts in it
  // must have ended by then.
  rig.stop();
  EXPECT_EQ(starts.load(), 2);
}

TEST(FrameLoop, AttachesAgainThroughTheGateWhenTheDeviceComesBack) {
  LoopRig rig;
  rig.camera.reader_start(kFrameLoopNode);
  rig.start();
  rig.run(200ms);
  rig.camera.vanish(kFrameLoopNode);
  rig.run(100ms);
  EXPECT_EQ(rig.snapshot_now(), CameraSnapshot{});
  EXPECT_EQ(rig.webcams.streams(kFrameLoopWebcamNode), 0u);
  rig.run(350ms);  // a first attempt, about 250 ms after, found nothing
  rig.camera.add_node(kFrameLoopNode, std::string(kCameraLabel));
  rig.camera.reader_start(kFrameLoopNode);
  rig.run(200ms);
  // Since start() 0.85 s have passed. The failed attempt came at about 0.48 s, so the gate opens
  // at about 0.98 s, before the next check at 1.15 s.
  EXPECT_FALSE(rig.camera.attached(kFrameLoopNode));  // within 500 ms of that attempt
  rig.run(300ms);
  EXPECT_TRUE(rig.camera.attached(kFrameLoopNode));
  rig.run(300ms);
  EXPECT_TRUE(rig.snapshot_now().in_use);
}

TEST(FrameLoop, StopsWithinOneTurnAndLetsTheWebcamGo) {
  LoopRig rig;
  rig.camera.reader_start(kFrameLoopNode);
  rig.start();
  rig.run(300ms);
  // Without a running stream the count of zero after the stop would prove nothing.
  ASSERT_EQ(rig.webcams.streams(kFrameLoopWebcamNode), 1u);
  // The flag is read at the top of a turn, so the loop may first sleep out its frame period; the
  // rest of the bound is for ending the webcam capture.
  EXPECT_LE(rig.stop(), kFramePeriod + kReadWait);
  EXPECT_EQ(rig.webcams.streams(kFrameLoopWebcamNode), 0u);
  EXPECT_EQ(rig.camera.detaches(kFrameLoopNode), 1u);
}

TEST(CaptionSlot, FoldsWhiteSpaceAndKeepsTheFirstInstant) {
  CaptionSlot slot;
  const base::SteadyTime t0{};
  // U+3000 is the ideographic space; mixed with a tab and plain spaces it still folds to one
  // space.
  caption_slot_set(slot, "  two \u3000\t words \n", t0);
  EXPECT_EQ(slot.text, "two words");
  EXPECT_EQ(slot.set_at, t0);
  caption_slot_set(slot, "two words", t0 + 5s);
  EXPECT_EQ(slot.set_at, t0);
  EXPECT_EQ(caption_shown(slot, t0 + 6900ms), "two words");
  EXPECT_EQ(caption_shown(slot, t0 + 7s), std::nullopt);
  caption_slot_clear(slot);
  EXPECT_EQ(caption_shown(slot, t0 + 1s), std::nullopt);
  caption_slot_set(slot, "two words", t0 + 8s);  // after a clear the same text is new
  EXPECT_EQ(slot.set_at, t0 + 8s);
  // An empty text gets an instant like another text, but caption_shown answers none for it.
  caption_slot_set(slot, "", t0 + 9s);
  EXPECT_EQ(caption_shown(slot, t0 + 9s), std::nullopt);
}

TEST(CameraSnapshotSlot, StoresAndReadsCopies) {
  SnapshotSlot slot;
  EXPECT_EQ(camera_snapshot_read(slot), CameraSnapshot{});
  camera_snapshot_store(slot, {"Cam", true, false});
  EXPECT_EQ(camera_snapshot_read(slot), (CameraSnapshot{"Cam", true, false}));
}

}  // namespace
}  // namespace tavro::camera
