/*
 * Checks how webcams are listed, chosen, opened, read and captured, with fake webcams on a manual
 * clock. The early tests call the functions directly and compare tables of inputs with exact
 * results. The capture tests start a thread that works on the same clock, so the test has to keep
 * stepping that clock while it polls for a name, a frame or the end. Stopping waits on the clock
 * too and therefore gets a helper thread.
 */
#include "camera/webcam_capture.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "platform/fake/fake_webcams.h"

namespace tavro::camera {
namespace {

using namespace std::chrono_literals;
using platform::FakeWebcam;
using platform::FakeWebcams;
using platform::WebcamMode;
using platform::WebcamNode;

// A 2 x 2 picture of four distinct pixels, top row first.
const std::vector<std::uint8_t> kTopDown = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};

FakeWebcam small_webcam(std::string name) {
  return {.name = std::move(name), .modes = {{2, 2, 30, 1}}, .output = {2, 2, 8}, .picture = kTopDown};
}

void add_three(FakeWebcams& webcams) {
  webcams.add("/dev/video0", small_webcam("Integrated Camera"));
  webcams.add("/dev/video2", small_webcam("Tavro Camera"));
  webcams.add("/dev/video4", small_webcam("USB Video"));
}

TEST(WebcamDevices, LeaveOutTheProgramsOwnCameraOnly) {
  base::ManualClock clock;
  FakeWebcams webcams(clock);
  add_three(webcams);
  webcams.add("/dev/video6", small_webcam("tavro camera"));  // not exactly the label: a webcam of its own
  auto devices = webcam_devices(webcams);
  ASSERT_TRUE(devices);
  EXPECT_EQ(*devices,
            (std::vector<WebcamNode>{
                {"/dev/video0", "Integrated Camera"}, {"/dev/video4", "USB Video"}, {"/dev/video6", "tavro camera"}}));
  webcams.fail_listing("Permission denied");
  EXPECT_FALSE(webcam_devices(webcams));
}

struct ChoiceCase {
  std::optional<std::string> wanted;
  std::string opened;
};

// Blanks around the wanted text are trimmed, both sides are lower-cased, and a webcam whose name
// contains the text is opened: " usb " becomes "usb" and is found in "usb video". Blank, absent or
// unmatched text gives the first webcam, as "vidéo" does, since é is not taken for e.
TEST(WebcamOpen, ChoosesByPartOfTheNameInAnyCase) {
  const std::vector<ChoiceCase> cases = {
      {" usb ", "USB Video"},
      {"tavro", "Integrated Camera"},  // the own camera is never a candidate; no match opens the first
      {"CAMERA", "Integrated Camera"},
      {"vidéo", "Integrated Camera"},
      {"\u00a0\tUSB VIDEO\u3000", "USB Video"},  // Unicode blanks trimmed
      {"   ", "Integrated Camera"},
      {std::nullopt, "Integrated Camera"},
      {"ÉCRAN", "Écran Externe"},  // lower-cased in full Unicode on both sides
  };
  for (const ChoiceCase& c : cases) {
    base::ManualClock clock;
    FakeWebcams webcams(clock);
    add_three(webcams);
    webcams.add("/dev/video8", small_webcam("Écran Externe"));
    auto webcam = webcam_open(webcams, c.wanted);
    ASSERT_TRUE(webcam) << webcam.error().message;
    ASSERT_TRUE(*webcam);
    EXPECT_EQ((*webcam)->name, c.opened) << c.wanted.value_or("(none)");
  }
}

// Having no candidate is a success that holds nothing; a zero width or a refused open is an error.
TEST(WebcamOpen, NoneWithoutWebcamsAndFailsOnAZeroSize) {
  base::ManualClock clock;
  FakeWebcams webcams(clock);
  webcams.add("/dev/video2", small_webcam("Tavro Camera"));
  auto none = webcam_open(webcams, std::nullopt);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  webcams.add("/dev/video0", {.name = "Broken", .output = {0, 480, 0}});
  EXPECT_FALSE(webcam_open(webcams, std::nullopt));
  webcams.add("/dev/video0", {.name = "Refusing", .open_error = "Device or resource busy"});
  EXPECT_FALSE(webcam_open(webcams, std::nullopt));
}

// The score is a distance, so lower is better. Pixels are compared with 1280 x 720 = 921,600:
// missing ones count double, surplus ones once. 640 x 480 lacks 614,400 and scores 1,228,800. A
// rate under 24 adds 3,686,400, four times the full picture.
TEST(WebcamBestType, ScoresAgainst720pAt24) {
  struct ScoreCase {
    WebcamMode mode;
    std::uint64_t score;
  };
  const std::vector<ScoreCase> cases = {
      {{640, 480, 30, 1}, 1'228'800},   {{1280, 720, 15, 1}, 3'686'400},
      {{1920, 1080, 30, 1}, 1'152'000}, {{1280, 720, 24, 1}, 0},
      {{1280, 720, 30000, 1001}, 0},    {{1280, 720, 47, 2}, 3'686'400},  // 23.5 frames a second
      {{1280, 720, 30, 0}, 3'686'400},                                    // no rate at all counts as slow
      {{0, 0, 30, 1}, 1'843'200},
  };
  for (const ScoreCase& c : cases) {
    EXPECT_EQ(webcam_mode_score(c.mode), c.score)
        << c.mode.width << "x" << c.mode.height << "@" << c.mode.rate_num << "/" << c.mode.rate_den;
  }
  // The scores are 1,228,800, 3,686,400 and 1,152,000: the exact size loses because it is too
  // slow.
  const std::vector<WebcamMode> offered = {{640, 480, 30, 1}, {1280, 720, 15, 1}, {1920, 1080, 30, 1}};
  EXPECT_EQ(webcam_best_type(offered), (WebcamMode{1920, 1080, 30, 1}));
  // Both score 0, as a rate above 24 earns nothing extra; the mode listed first wins.
  const std::vector<WebcamMode> tied = {{1280, 720, 30, 1}, {1280, 720, 60, 1}};
  EXPECT_EQ(webcam_best_type(tied), tied[0]);
  EXPECT_EQ(webcam_best_type({}), std::nullopt);
}

TEST(WebcamOpen, AsksForTheBestMode) {
  base::ManualClock clock;
  FakeWebcams webcams(clock);
  FakeWebcam webcam = small_webcam("USB Video");
  webcam.modes = {{640, 480, 30, 1}, {1280, 720, 15, 1}, {1920, 1080, 30, 1}};
  webcams.add("/dev/video0", webcam);
  ASSERT_TRUE(webcam_open(webcams, std::nullopt));
  EXPECT_EQ(webcams.opened_mode("/dev/video0"), (WebcamMode{1920, 1080, 30, 1}));
}

TEST(CopyRows, PacksWholeRowsEitherWay) {
  // Three rows of one pixel, three bytes of padding after each.
  const std::vector<std::uint8_t> source = {1, 1, 1, 1, 9, 9, 9, 2, 2, 2, 2, 9, 9, 9, 3, 3, 3, 3, 9, 9, 9};
  std::vector<std::uint8_t> down(12, 0);
  copy_rows(source.data(), 7, 1, 3, down);
  EXPECT_EQ(down, (std::vector<std::uint8_t>{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}));
  std::vector<std::uint8_t> up(12, 0);
  // With a negative stride the pointer starts at the last row in memory, 2 x 7 = 14, and the rows
  // are read at 14, 7 and 0.
  copy_rows(source.data() + 14, -7, 1, 3, up);
  EXPECT_EQ(up, (std::vector<std::uint8_t>{3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}));
  // The third row would need 12 bytes, so it is left out whole and the last two bytes keep their
  // zeros.
  std::vector<std::uint8_t> short_room(10, 0);  // two whole rows fit
  copy_rows(source.data(), 7, 1, 3, short_room);
  EXPECT_EQ(short_room, (std::vector<std::uint8_t>{1, 1, 1, 1, 2, 2, 2, 2, 0, 0}));
}

struct ReadCase {
  const char* name;
  platform::WebcamOutput output;
  std::vector<std::uint8_t> picture;
  std::vector<std::uint8_t> frame;
};

TEST(WebcamReadFrame, ArrivesUprightAndPacked) {
  std::vector<std::uint8_t> bottom_up(kTopDown.begin() + 8, kTopDown.end());
  bottom_up.insert(bottom_up.end(), kTopDown.begin(), kTopDown.begin() + 8);
  std::vector<std::uint8_t> padded(kTopDown.begin(), kTopDown.begin() + 8);
  // Padding follows the first row only: the buffer has 8 + 4 + 8 = 20 bytes, not 2 x 12 = 24, and
  // must still count as complete.
  padded.insert(padded.end(), {0xEE, 0xEE, 0xEE, 0xEE});
  padded.insert(padded.end(), kTopDown.begin() + 8, kTopDown.end());
  // The last two cases cannot supply full rows: 15 bytes are one short of 16, and a stride of 4 is
  // less than the 8 bytes of a row. Both give a frame of full size, all zeros, and no error.
  const std::vector<ReadCase> cases = {
      {"top down", {2, 2, 8}, kTopDown, kTopDown},
      {"bottom up", {2, 2, -8}, bottom_up, kTopDown},
      {"padded rows", {2, 2, 12}, padded, kTopDown},
      {"short buffer is black", {2, 2, 8}, std::vector<std::uint8_t>(15, 7), std::vector<std::uint8_t>(16, 0)},
      {"rows narrower than the picture are black", {2, 2, 4}, kTopDown, std::vector<std::uint8_t>(16, 0)},
  };
  for (const ReadCase& c : cases) {
    base::ManualClock clock;
    FakeWebcams webcams(clock);
    // Nothing steps the clock in this test, so the period of zero lets the picture be due without
    // a wait.
    webcams.add("/dev/video0", {.name = "Cam", .output = c.output, .picture = c.picture, .period = 0ms});
    auto webcam = webcam_open(webcams, std::nullopt);
    ASSERT_TRUE(webcam && *webcam) << c.name;
    auto frame = webcam_read_frame(**webcam);
    ASSERT_TRUE(frame && *frame) << c.name;
    EXPECT_EQ((*frame)->width, 2u) << c.name;
    EXPECT_EQ((*frame)->height, 2u) << c.name;
    EXPECT_EQ((*frame)->bytes, c.frame) << c.name;
  }
}

// Runs the clock until `done` or `limit` of clock time has passed.
void run_until(base::ManualClock& clock, const std::function<bool()>& done, base::Duration limit = 5s) {
  const base::SteadyTime end = clock.now() + limit;
  // The condition is tested before each step, so one already met moves no time. Running into the
  // limit is not reported here; callers check the condition again afterwards.
  while (!done() && clock.now() < end && clock.step(10ms, done)) {
  }
}

// stop_on_clock: webcam_capture_stop while the clock moves (the read in progress runs out on it).
void stop_on_clock(base::ManualClock& clock, WebcamCapture&& capture) {
  std::atomic<bool> stopped{false};
  // The stop blocks until the clock has moved far enough, so it runs on its own thread while this
  // one does the stepping.
  std::thread stopper([&] {
    webcam_capture_stop(std::move(capture));
    stopped.store(true);
  });
  while (!stopped.load() && clock.step(10ms, [&] { return stopped.load(); })) {
  }
  stopper.join();
}

TEST(WebcamCapture, HandsOverTheNewestPictureUntilStopped) {
  base::ManualClock clock;
  FakeWebcams webcams(clock);
  webcams.add("/dev/video0", small_webcam("USB Video"));
  auto capture = webcam_capture_start(webcams, clock, std::nullopt);
  ASSERT_TRUE(capture);
  run_until(clock, [&] { return webcam_name(*capture).has_value(); });
  EXPECT_EQ(webcam_name(*capture), "USB Video");
  std::optional<WebcamFrame> frame;
  // Taking a frame empties the slot, so the poll itself must keep what it took; a second take
  // after the loop would find nothing.
  run_until(clock, [&] { return (frame = webcam_take_frame(*capture)).has_value(); });
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->bytes, kTopDown);
  EXPECT_FALSE(webcam_take_frame(*capture));  // taken: the slot is empty
  EXPECT_EQ(webcams.streams("/dev/video0"), 1u);
  stop_on_clock(clock, std::move(*capture));
  EXPECT_EQ(webcams.streams("/dev/video0"), 0u);
}

TEST(WebcamCapture, EndsWhenUnpluggedOrMissing) {
  base::ManualClock clock;
  FakeWebcams webcams(clock);
  webcams.add("/dev/video0", small_webcam("USB Video"));
  auto capture = webcam_capture_start(webcams, clock, std::nullopt);
  ASSERT_TRUE(capture);
  run_until(clock, [&] { return webcam_take_frame(*capture).has_value(); });
  EXPECT_FALSE(webcam_ended(*capture));
  webcams.unplug("/dev/video0");
  run_until(clock, [&] { return webcam_ended(*capture); });
  EXPECT_TRUE(webcam_ended(*capture));
  // The thread closes the stream on its way out, just after it marks the end: wait for it to get there.
  run_until(clock, [&] { return webcams.streams("/dev/video0") == 0u; });
  EXPECT_EQ(webcams.streams("/dev/video0"), 0u);
  // Stopping must also return for a capture whose thread has already ended by itself.
  stop_on_clock(clock, std::move(*capture));

  webcams.add("/dev/video2", small_webcam("Tavro Camera"));  // only our own camera is left
  // Starting succeeds even with no webcam to use: the search happens on the capture's thread, and
  // its failure shows only as the ended mark, with no name set.
  auto own_only = webcam_capture_start(webcams, clock, std::nullopt);
  ASSERT_TRUE(own_only);
  run_until(clock, [&] { return webcam_ended(*own_only); });
  EXPECT_TRUE(webcam_ended(*own_only));
  EXPECT_EQ(webcam_name(*own_only), std::nullopt);
  EXPECT_EQ(webcams.opens("/dev/video2"), 0u);
  stop_on_clock(clock, std::move(*own_only));
}

}  // namespace
}  // namespace tavro::camera
