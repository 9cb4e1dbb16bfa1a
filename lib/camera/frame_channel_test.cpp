/*
 * Runs the frame channel against a fake loopback device that records the attached format, the
 * frames and the detaches. The tests follow a section's life: the open with the plain picture
 * first, refusals, publishing, the device vanishing and coming back, and the reader signal. Time
 * comes from a manual clock, so the two-second limit is tested to the millisecond without waiting.
 * Frames recorded for a node pile up across sections, so the counts include earlier opens.
 */
#include "camera/frame_channel.h"

#include <chrono>

#include <gtest/gtest.h>

#include "camera/compose.h"
#include "platform/fake/fake_loopback_camera.h"

namespace tavro::camera {
namespace {

using namespace std::chrono_literals;
using platform::FakeLoopbackCamera;
using platform::FakeNode;
using platform::PixelFormat;
using platform::VideoFormat;

constexpr const char* kFrameChannelNode = "/dev/video7";
// NV12 has one luma byte per pixel, so a line of 1280 pixels takes 1280 bytes.
const VideoFormat kNv12{.width = 1280, .height = 720, .pixels = PixelFormat::Nv12, .bytes_per_line = 1280};

std::vector<std::uint8_t> plain_bytes() {
  auto frame = std::make_unique<Nv12Frame>();
  plain_frame_fill(*frame);
  return {frame->begin(), frame->end()};
}

std::unique_ptr<Nv12Frame> frame_channel_frame_of(const Canvas& canvas) {
  auto frame = std::make_unique<Nv12Frame>();
  bgra_to_nv12(canvas, *frame);
  return frame;
}

TEST(FrameSectionOpen, AttachesNv12AndWritesThePlainPictureFirst) {
  FakeLoopbackCamera camera;
  // A second camera, added first, shows that the node is chosen by its label and not by its place.
  camera.add_node("/dev/video2", "Integrated Webcam");
  camera.add_node(kFrameChannelNode, std::string(kCameraLabel));
  auto section = frame_section_open(camera);
  ASSERT_TRUE(section) << section.error().message;
  EXPECT_EQ(section->node, kFrameChannelNode);
  EXPECT_EQ(camera.attached(kFrameChannelNode), kNv12);
  const auto frames = camera.frames(kFrameChannelNode);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], plain_bytes());
  // The plain picture's Y, U and V as numbers, so a change in plain_frame_fill, which would change
  // plain_bytes too, is still caught.
  EXPECT_EQ(frames[0][0], 30);
  EXPECT_EQ(frames[0][CHROMA_OFFSET], 130);
  EXPECT_EQ(frames[0][CHROMA_OFFSET + 1], 127);
  EXPECT_TRUE(camera.frames("/dev/video2").empty());
}

struct RefusedCase {
  const char* name;
  FakeNode node;  // at kNode; without a label there is no node of the camera's name
  std::string text;
};

class FrameSectionRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(FrameSectionRefused, WithItsTextAndNothingWritten) {
  FakeLoopbackCamera camera;
  camera.add_node(kFrameChannelNode, GetParam().node);
  auto section = frame_section_open(camera);
  ASSERT_FALSE(section);
  EXPECT_EQ(section.error().message, GetParam().text);
  EXPECT_TRUE(camera.frames(kFrameChannelNode).empty());
  EXPECT_EQ(camera.attached(kFrameChannelNode), std::nullopt);
}

const VideoFormat kForeign{.width = 1920, .height = 1080, .pixels = PixelFormat::Other, .bytes_per_line = 3840};

// The text names the label while no node is found and the device path once one is. The foreign
// format has its own text with neither.
INSTANTIATE_TEST_SUITE_P(
    Devices, FrameSectionRefused,
    ::testing::Values(RefusedCase{"NoNode", FakeNode{.label = "Integrated Webcam"},
                                  "open Tavro Camera: no such device"},
                      RefusedCase{"OtherDriver", FakeNode{.label = "Tavro Camera", .loopback = false},
                                  "open /dev/video7: no loopback device"},
                      RefusedCase{"AccessRefused", FakeNode{.label = "Tavro Camera", .open_error = "Permission denied"},
                                  "open /dev/video7: Permission denied"},
                      RefusedCase{"ForeignFormat", FakeNode{.label = "Tavro Camera", .kept_format = kForeign},
                                  "the camera's frame section has another layout"}),
    [](const auto& info) { return std::string(info.param.name); });

// A kept format is refused when it differs, not because it is there.
TEST(FrameSectionOpen, KeptFormatOfOurOwnIsTaken) {
  FakeLoopbackCamera camera;
  camera.add_node(kFrameChannelNode, FakeNode{.label = "Tavro Camera", .kept_format = kNv12});
  EXPECT_TRUE(frame_section_open(camera));
}

TEST(FrameSectionOpen, FirstFrameThatCannotBeWrittenDetachesAgain) {
  FakeLoopbackCamera camera;
  camera.add_node(kFrameChannelNode, std::string(kCameraLabel));
  // Attaching still works; the failure comes with the plain picture, after the writer exists.
  camera.fail_writes(kFrameChannelNode, "Input/output error");
  auto section = frame_section_open(camera);
  ASSERT_FALSE(section);
  EXPECT_EQ(section.error().message, "map the frame section");
  EXPECT_EQ(camera.attached(kFrameChannelNode), std::nullopt);
  // One detach shows that the writer was attached and then dropped with the failed section.
  EXPECT_EQ(camera.detaches(kFrameChannelNode), 1u);
}

TEST(FramePublish, WritesWholeFramesInOrderUntilTheNodeVanishes) {
  FakeLoopbackCamera camera;
  camera.add_node(kFrameChannelNode, std::string(kCameraLabel));
  auto section = frame_section_open(camera);
  ASSERT_TRUE(section);
  Canvas white;
  white.fill(255, 255, 255);
  ASSERT_TRUE(frame_publish(*section, *frame_channel_frame_of(white)));
  ASSERT_TRUE(frame_publish(*section, *frame_channel_frame_of(Canvas{})));
  auto frames = camera.frames(kFrameChannelNode);
  // The plain picture written by the open comes first, then white and the default canvas.
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1][0], 235);
  EXPECT_EQ(frames[2], plain_bytes());

  camera.vanish(kFrameChannelNode);
  // The section still holds its writer here, so the error comes from the failed write, not from
  // the null check.
  const auto gone = frame_publish(*section, *frame_channel_frame_of(white));
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().message, "the camera device is gone");
  EXPECT_EQ(gone.error().kind, ErrorKind::NotFound);
  frame_section_close(std::move(*section));
  // Closing after the device has gone still detaches, once.
  EXPECT_EQ(camera.detaches(kFrameChannelNode), 1u);

  // The device comes back (the module loaded again): a later open works, and the old writer stays gone.
  EXPECT_EQ(frame_section_open(camera).error().message, "open Tavro Camera: no such device");
  camera.add_node(kFrameChannelNode, std::string(kCameraLabel));
  auto again = frame_section_open(camera);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_TRUE(frame_publish(*again, *frame_channel_frame_of(white)));
  // Three frames from the first section, plus the plain picture and one white frame from the
  // second; the failed write added none.
  EXPECT_EQ(camera.frames(kFrameChannelNode).size(), 5u);
}

TEST(FramePublish, OtherWriteFailuresCarryTheSystemsText) {
  FakeLoopbackCamera camera;
  camera.add_node(kFrameChannelNode, std::string(kCameraLabel));
  auto section = frame_section_open(camera);
  ASSERT_TRUE(section);
  // Set after the open, which writes a frame itself and would fail with another text.
  camera.fail_writes(kFrameChannelNode, "No space left on device");
  const auto failed = frame_publish(*section, *frame_channel_frame_of(Canvas{}));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "write the camera frame: No space left on device");
  // The error leaves the writer attached, so the same section publishes again once writes succeed.
  camera.fail_writes(kFrameChannelNode, std::nullopt);
  EXPECT_TRUE(frame_publish(*section, *frame_channel_frame_of(Canvas{})));
}

// The age is in microseconds so that a case can fall between two whole milliseconds.
struct PresenceCase {
  const char* name;
  std::optional<std::chrono::microseconds> seen_ago;  // none: never seen; negative: ahead of the clock
  bool present;
};

class ReaderPresence : public ::testing::TestWithParam<PresenceCase> {};

TEST_P(ReaderPresence, AtTheEdges) {
  base::ManualClock clock;
  const base::SteadyTime now = clock.now();
  std::optional<base::SteadyTime> seen;
  if (GetParam().seen_ago) seen = now - *GetParam().seen_ago;
  EXPECT_EQ(frame_reader_present(seen, now), GetParam().present);
}

// The limit is 2000 ms inclusive. 2000.5 ms is cut to 2000 and still counts as present; 2001 does
// not. An instant ahead of the clock counts as present however far ahead it is.
INSTANTIATE_TEST_SUITE_P(Edges, ReaderPresence,
                         ::testing::Values(PresenceCase{"Never", std::nullopt, false},
                                           PresenceCase{"JustNow", 0ms, true}, PresenceCase{"TwoSeconds", 2000ms, true},
                                           PresenceCase{"TwoSecondsAndAHalfMs", 2000ms + std::chrono::microseconds(500),
                                                        true},
                                           PresenceCase{"TwoSecondsAndOneMs", 2001ms, false},
                                           PresenceCase{"AheadOfTheClock", -5000ms, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReaderLook, NotesTheInstantAReaderWasLastSeen) {
  base::ManualClock clock;
  FakeLoopbackCamera camera;
  camera.add_node(kFrameChannelNode, std::string(kCameraLabel));
  auto section = frame_section_open(camera);
  ASSERT_TRUE(section);

  frame_reader_look(*section, clock);
  EXPECT_EQ(section->reader_seen, std::nullopt);  // nobody reads yet
  camera.reader_start(kFrameChannelNode);
  frame_reader_look(*section, clock);
  const base::SteadyTime first = clock.now();
  EXPECT_EQ(section->reader_seen, first);

  camera.reader_stop(kFrameChannelNode);
  clock.advance(1500ms);
  frame_reader_look(*section, clock);
  // The look found no reader, so the old instant stays; it is 1500 ms old and within the limit.
  EXPECT_EQ(section->reader_seen, first);
  EXPECT_TRUE(frame_reader_present(section->reader_seen, clock.now()));
  // 1500 + 501 = 2001 ms, one past the limit.
  clock.advance(501ms);
  EXPECT_FALSE(frame_reader_present(section->reader_seen, clock.now()));

  // A driver that does not tell: the writer cannot know, so it keeps the camera alive.
  camera.readers_unknown(kFrameChannelNode);
  // An unknown count renews the instant even though the last reader had already timed out.
  frame_reader_look(*section, clock);
  EXPECT_EQ(section->reader_seen, clock.now());
}

}  // namespace
}  // namespace tavro::camera
