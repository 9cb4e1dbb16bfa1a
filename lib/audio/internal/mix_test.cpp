/*
 * Drives the mixer with made-up times, so the hold is tested without real waiting. Each case
 * pushes a few short packets and checks which frames take releases and which stay queued for the
 * next call.
 */
#include "audio/internal/mix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::audio::internal {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::int16_t> frames(std::initializer_list<std::int16_t> values) { return values; }

TEST(Mixer, ALoneInputPassesStraightThrough) {
  base::SteadyTime t0{};
  Mixer mixer;
  mixer.push("a", frames({1, -1, 2, -2, 7}), t0);  // the odd trailing sample is no frame
  EXPECT_THAT(mixer.take(t0), ElementsAre(1, -1, 2, -2));
  EXPECT_THAT(mixer.take(t0), IsEmpty());
}

TEST(Mixer, WaitsForInputsStillDeliveringButNotForLong) {
  base::SteadyTime t0{};
  Mixer mixer(40ms, 4800);
  mixer.push("a", frames({100, 100, 200, 200}), t0);
  mixer.push("b", frames({10, 20}), t0);
  EXPECT_THAT(mixer.take(t0), ElementsAre(110, 120)) << "only what both have";
  mixer.push("b", frames({30, 40, 50, 60}), t0 + 20ms);
  // a's last frame (200, 200) meets b's (30, 40); b keeps (50, 60), and a is left empty but still
  // live.
  EXPECT_THAT(mixer.take(t0 + 20ms), ElementsAre(230, 240));
  // a has gone quiet: after the hold, b alone goes on.
  EXPECT_THAT(mixer.take(t0 + 39ms), IsEmpty());
  // Exactly 40 ms after its last packet a no longer counts as delivering, while b, heard 20 ms
  // ago, does.
  EXPECT_THAT(mixer.take(t0 + 40ms), ElementsAre(50, 60));
}

TEST(Mixer, BoundsEveryQueueAndSaturates) {
  base::SteadyTime t0{};
  Mixer mixer(40ms, 2);
  mixer.push("slow", frames({0, 0}), t0);
  mixer.take(t0);
  mixer.push("slow", {}, t0);  // still delivering, with nothing queued
  mixer.push("fast", frames({30000, -30000, 30000, -30000, 1, 1, 2, 2}), t0);
  EXPECT_THAT(mixer.take(t0), ElementsAre(30000, -30000, 30000, -30000)) << "no more than 2 frames wait";
  mixer.push("slow", frames({10000, -10000, 0, 0}), t0);
  // The two frames kept back from fast now meet slow's: 1 + 10000 and 1 - 10000.
  EXPECT_THAT(mixer.take(t0), ElementsAre(10001, -9999, 2, 2));
  mixer.push("slow", frames({30000, -30000}), t0);
  mixer.push("fast", frames({30000, -30000}), t0);
  EXPECT_THAT(mixer.take(t0), ElementsAre(32767, -32768));
}

TEST(Mixer, AFinishedInputIsMixedWithoutWaitingAndThenForgotten) {
  base::SteadyTime t0{};
  Mixer mixer;
  mixer.push("a", frames({1, 1, 2, 2, 3, 3}), t0);
  mixer.push("b", frames({5, 5}), t0);
  EXPECT_THAT(mixer.take(t0), ElementsAre(6, 6));
  mixer.finish("a");
  EXPECT_THAT(mixer.take(t0), IsEmpty()) << "b still delivers and has nothing queued";
  // b has nothing queued, so it is removed at once and a's last two frames are free to go.
  mixer.finish("b");
  EXPECT_THAT(mixer.take(t0), ElementsAre(2, 2, 3, 3));
  EXPECT_EQ(mixer.inputs(), 0u);
}

}  // namespace
}  // namespace tavro::audio::internal
