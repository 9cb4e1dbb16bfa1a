/*
 * Runs floor_push_audio on a fresh PhonesFloor in each test and reads the outcome from the
 * struct's fields: levels and rises, refused chunks, and the dropping of the oldest. Each test
 * uses one thread, so it takes no lock.
 */
#include "engine_host/phones_floor.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace tavro::app::engine_host {
namespace {

TEST(PhonesFloor, SilenceIsMinusHundredAndTheFirstChunkRisesFromThere) {
  PhonesFloor floor;
  // A mean square of 0 is raised to 1e-10, which gives the level -100; with no earlier level the
  // rise counts from -100 as well, so it is 0.
  const std::vector<float> silence(1600, 0.0f);
  floor_push_audio(floor, 7, silence, 11, -3);
  ASSERT_EQ(floor.audio.size(), 1u);
  EXPECT_EQ(floor.audio[0].level, -100.0f);
  EXPECT_EQ(floor.audio[0].rise, 0.0f);
  EXPECT_EQ(floor.audio[0].request_a, 11u);
  EXPECT_EQ(floor.audio[0].request_b, -3);
  EXPECT_EQ(floor.audio[0].phone, 7u);

  const std::vector<float> loud(1600, 0.5f);  // mean square 0.25: about -6 dB
  floor_push_audio(floor, 9, loud, 0, 0);
  EXPECT_NEAR(floor.audio[1].level, 10 * std::log10(0.25), 1e-4);
  // About -6.02 + 100 = 93.98, as phone 9 has sent nothing before.
  EXPECT_NEAR(floor.audio[1].rise, floor.audio[1].level + 100, 1e-4);
  floor_push_audio(floor, 7, loud, 0, 0);  // phone 7 rises from its silence
  EXPECT_NEAR(floor.audio[2].rise, floor.audio[2].level + 100, 1e-4);
  floor_push_audio(floor, 7, silence, 0, 0);
  // A rise may be negative: from about -6.02 down to -100 it is about -93.98.
  EXPECT_NEAR(floor.audio[3].rise, -100 - floor.audio[2].level, 1e-4);
  EXPECT_EQ(floor.last_level.at(7), -100.0f);
}

TEST(PhonesFloor, TheStatusIsThePhonesPlaceInTheQueue) {
  PhonesFloor floor;
  floor.queue = {4, 5};
  const std::vector<float> chunk(160, 0.1f);
  EXPECT_EQ(floor_push_audio(floor, 4, chunk, 0, 0), FloorStatus::On);
  EXPECT_EQ(floor_push_audio(floor, 5, chunk, 0, 0), FloorStatus::Wait);
  EXPECT_EQ(floor_push_audio(floor, 6, chunk, 0, 0), FloorStatus::Idle);  // sends audio, never asked
  EXPECT_EQ(floor.audio.size(), 3u);
  EXPECT_EQ(floor_push_audio(floor, 5, {}, 0, 0), FloorStatus::Wait);  // an empty chunk changes nothing
  EXPECT_EQ(floor.audio.size(), 3u);
}

TEST(PhonesFloor, AChunkWithASampleThatIsNotANumberIsRefused) {
  PhonesFloor floor;
  floor.queue = {1};
  const std::vector<float> before(160, 0.2f);
  floor_push_audio(floor, 1, before, 0, 0);
  const float kept = floor.last_level.at(1);
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    std::vector<float> chunk(160, 0.2f);
    // One bad sample in the middle is enough to refuse all 160.
    chunk[80] = bad;
    EXPECT_EQ(floor_push_audio(floor, 1, chunk, 0, 0), FloorStatus::On);
  }
  EXPECT_EQ(floor.audio.size(), 1u);
  EXPECT_EQ(floor.refused, 3u);
  EXPECT_EQ(floor.last_level.at(1), kept);
  // The same samples give the same level again, so the rise is 0; a level stored from a refused
  // chunk would show here.
  floor_push_audio(floor, 1, before, 0, 0);
  EXPECT_TRUE(std::isfinite(floor.audio.back().rise));
  EXPECT_NEAR(floor.audio.back().rise, 0.0f, 1e-5);
}

TEST(PhonesFloor, AFullQueueDropsItsOldestChunksAndCountsThem) {
  PhonesFloor floor;
  const std::vector<float> chunk(16, 0.1f);
  // 625 pushes, numbered 0 to 624 through request_a: 600 stay and the 25 oldest (0 to 24) go, so
  // the front is 25 and the back 624.
  for (std::uint64_t i = 0; i < kFloorQueueMost + 25; ++i) floor_push_audio(floor, 3, chunk, i, 0);
  EXPECT_EQ(floor.audio.size(), kFloorQueueMost);
  EXPECT_EQ(floor.dropped, 25u);
  EXPECT_EQ(floor.audio.front().request_a, 25u);
  EXPECT_EQ(floor.audio.back().request_a, kFloorQueueMost + 24);
}

}  // namespace
}  // namespace tavro::app::engine_host
