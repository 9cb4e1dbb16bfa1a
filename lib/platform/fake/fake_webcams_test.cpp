/*
 * Follows one stream through its life on a manual clock: a picture that comes in time, a wait too
 * short for one, an unplug, and the close. Reads that must wait run on a second thread, while the
 * test thread moves the clock.
 */
#include "platform/fake/fake_webcams.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace tavro::platform {
namespace {

using namespace std::chrono_literals;

TEST(FakeWebcams, HandsPicturesOnTheClockAndGoesWhenUnplugged) {
  base::ManualClock clock;
  FakeWebcams webcams(clock);
  webcams.add("/dev/video0",
              {.name = "Cam", .modes = {{640, 480, 30, 1}}, .output = {1, 1, 4}, .picture = {1, 2, 3, 4}});
  EXPECT_EQ(webcams.modes("/dev/video0"), (std::vector<WebcamMode>{{640, 480, 30, 1}}));
  auto stream = webcams.open("/dev/video0", WebcamMode{640, 480, 30, 1});
  ASSERT_TRUE(stream);
  EXPECT_EQ(webcams.streams("/dev/video0"), 1u);
  std::optional<Result<std::optional<std::span<const std::uint8_t>>>> got;
  std::thread reader([&] { got = (*stream)->read(100ms); });
  clock.await_waiters(1);
  clock.advance(33ms);
  reader.join();
  // Three layers: the thread stored a result, the result is no error, and it holds a picture.
  ASSERT_TRUE(got && *got && **got);
  EXPECT_EQ(std::vector<std::uint8_t>((**got)->begin(), (**got)->end()), (std::vector<std::uint8_t>{1, 2, 3, 4}));

  std::thread waiting([&] { got = (*stream)->read(10ms); });  // the next picture is 33 ms away
  // The read must be waiting before the clock moves. Started after the advance, at 43 ms, it would
  // wait until 53 ms, which the clock never reaches, and join() would hang.
  clock.await_waiters(1);
  clock.advance(10ms);
  waiting.join();
  ASSERT_TRUE(got && *got);
  EXPECT_FALSE(**got);

  webcams.unplug("/dev/video0");
  // Runs on the test thread with nobody to advance the clock, so it must fail without waiting.
  auto gone = (*stream)->read(100ms);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().kind, ErrorKind::NotFound);
  EXPECT_TRUE(webcams.devices()->empty());
  // Destroys the stream, which lowers the count of open streams; the count of opens stays.
  stream->reset();
  EXPECT_EQ(webcams.streams("/dev/video0"), 0u);
  EXPECT_EQ(webcams.opens("/dev/video0"), 1u);
}

}  // namespace
}  // namespace tavro::platform
