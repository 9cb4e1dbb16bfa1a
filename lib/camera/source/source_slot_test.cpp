/*
 * Takes the slot through activation, shutdown, failed starts and device loss against a fake camera
 * that records frames and detaches per node. Sharing is judged by comparing source pointers and by
 * the frame count: a start writes one plain frame, so a second start would show as a second frame.
 * Because activate returns shared pointers, a test can keep an old source and examine it after the
 * slot has let it go.
 */
#include "camera/source/source_slot.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake/fake_loopback_camera.h"

namespace tavro::camera {
namespace {

using platform::FakeLoopbackCamera;
using platform::FakeNode;

constexpr const char* kSourceSlotNode = "/dev/video7";

// The frame is kept on the heap, since 1,382,400 bytes are a lot for a stack.
std::unique_ptr<Nv12Frame> source_slot_frame_of(std::uint8_t value) {
  auto frame = std::make_unique<Nv12Frame>();
  frame->fill(value);
  return frame;
}

// `camera` is declared before `slot`, which keeps a reference to it: members are destroyed in
// reverse order, so the camera outlives the slot. SetUp can add the node afterwards because
// building the slot does not touch the camera.
struct SlotFixture : ::testing::Test {
  FakeLoopbackCamera camera;
  CameraSourceSlot slot{camera};
  void SetUp() override { camera.add_node(kSourceSlotNode, std::string(kCameraLabel)); }
};

TEST_F(SlotFixture, TwoActivationsShareOneSourceUntilShutdown) {
  auto first = slot.activate();
  auto second = slot.activate();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->get(), second->get());
  EXPECT_EQ(camera.frames(kSourceSlotNode).size(), 1u);  // one attach, one plain first frame
  EXPECT_TRUE(camera_source_write(**first, *source_slot_frame_of(9)));

  slot.shutdown();
  EXPECT_FALSE(camera_source_live(**first));
  EXPECT_EQ(camera.detaches(kSourceSlotNode), 1u);
  EXPECT_EQ(camera_source_write(**first, *source_slot_frame_of(1)).error().message, kSourceShutDown);
  EXPECT_EQ(camera_source_shutdown(**first).error().message, kSourceShutDown);  // a second one
  base::ManualClock clock;
  EXPECT_EQ(camera_source_watched(**first, clock).error().message, kSourceShutDown);

  auto renewed = slot.activate();
  ASSERT_TRUE(renewed);
  // `first` still holds the old source, so its address cannot have been reused and a different
  // pointer proves a new source.
  EXPECT_NE(renewed->get(), first->get());
  EXPECT_TRUE(camera_source_live(**renewed));
}

TEST_F(SlotFixture, ShutdownWithoutActivationDoesNothing) {
  slot.shutdown();
  slot.shutdown();
  EXPECT_EQ(camera.detaches(kSourceSlotNode), 0u);
  // Shutting down an empty slot must not close it for good.
  EXPECT_TRUE(slot.activate());
}

TEST(CameraSourceSlot, AFailedStartLeavesItEmptyAndTheNextActivationTriesAgain) {
  FakeLoopbackCamera camera;
  CameraSourceSlot slot(camera);
  auto missing = slot.activate();
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "open Tavro Camera: no such device");
  camera.add_node(kSourceSlotNode, FakeNode{.label = std::string(kCameraLabel), .open_error = "Permission denied"});
  // The node is now found by its label but refuses to open, so the message names the node; with no
  // node at all it named the label.
  EXPECT_EQ(slot.activate().error().message, "open /dev/video7: Permission denied");
  camera.add_node(kSourceSlotNode, std::string(kCameraLabel));
  EXPECT_TRUE(slot.activate());
}

TEST_F(SlotFixture, AGoneDeviceShutsTheSourceDownAndIsReplacedAtTheNextActivation) {
  auto source = slot.activate();
  ASSERT_TRUE(source);
  camera.vanish(kSourceSlotNode);
  EXPECT_EQ(camera_source_write(**source, *source_slot_frame_of(2)).error().message, kDeviceGone);
  EXPECT_FALSE(camera_source_live(**source));
  // The slot finds its source dead, drops it and attempts a new start, which fails while the node
  // is missing.
  EXPECT_FALSE(slot.activate());  // still gone
  camera.add_node(kSourceSlotNode, std::string(kCameraLabel));
  auto back = slot.activate();
  ASSERT_TRUE(back);
  EXPECT_TRUE(camera_source_write(**back, *source_slot_frame_of(3)));
  slot.shutdown();  // the gone source was shut down already: nothing more
}

TEST(CameraSourceSlot, ADeviceKeepingOurFormatIsWrittenOnAnotherIsRefused) {
  const platform::VideoFormat ours{
      .width = WIDTH, .height = HEIGHT, .pixels = platform::PixelFormat::Nv12, .bytes_per_line = WIDTH};
  FakeLoopbackCamera camera;
  camera.add_node(kSourceSlotNode, FakeNode{.label = std::string(kCameraLabel), .kept_format = ours});
  CameraSourceSlot slot(camera);
  auto source = slot.activate();
  ASSERT_TRUE(source) << source.error().message;
  EXPECT_TRUE(camera_source_write(**source, *source_slot_frame_of(4)));
  slot.shutdown();

  auto other = ours;
  // The width is the one field that changes, so the refusal rests on it alone.
  other.width = 640;
  camera.add_node(kSourceSlotNode, FakeNode{.label = std::string(kCameraLabel), .kept_format = other});
  EXPECT_EQ(slot.activate().error().message, kOtherLayout);
}

TEST_F(SlotFixture, ActivationsAtOnceStartOneSource) {
  constexpr int kThreads = 8;
  std::vector<std::shared_ptr<CameraSource>> sources(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      // Each thread waits here until all eight have arrived, so that the activate calls come close
      // together and compete for the slot's lock.
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      auto source = slot.activate();
      // Each thread writes only its own element of a vector sized beforehand, so no lock is
      // needed; the joins make the writes visible to the checks.
      if (source) sources[i] = *source;
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& source : sources) EXPECT_EQ(source.get(), sources[0].get());
  // Eight null pointers would also be equal, so success needs its own check.
  EXPECT_NE(sources[0], nullptr);
  EXPECT_EQ(camera.frames(kSourceSlotNode).size(), 1u);
}

TEST_F(SlotFixture, WatchedFollowsTheReaders) {
  base::ManualClock clock;
  auto source = slot.activate();
  ASSERT_TRUE(source);
  // Comparing with false looks at the answer; testing the result for truth would only tell that
  // the call succeeded.
  EXPECT_EQ(camera_source_watched(**source, clock), false);
  camera.reader_start(kSourceSlotNode);
  EXPECT_EQ(camera_source_watched(**source, clock), true);
}

}  // namespace
}  // namespace tavro::camera
