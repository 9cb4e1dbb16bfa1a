/*
 * Takes one hush through two overlapping guards on a hand-moved clock, checking both the answer
 * and the samples.
 */
#include "engine/own_sound/hush.h"

#include <gtest/gtest.h>

#include "base/clock.h"

namespace tavro::engine {
namespace {

TEST(Hush, AudioStaysSilentWhileAnyHushIsOpenAndFor400MsAfterTheLast) {
  base::ManualClock clock;
  auto hush = std::make_shared<Hush>();
  std::vector<std::vector<float>> batch = {{0.5f, -0.5f}};
  auto hushed = [&] {
    // Refilled on every call, because hush_apply overwrites the samples in place.
    batch = {{0.5f, -0.5f}};
    return hush_apply(*hush, batch, clock);
  };
  EXPECT_FALSE(hushed());
  EXPECT_EQ(batch[0][0], 0.5f);
  {
    HushGuard first = hush_begin(hush, clock);
    HushGuard second = hush_begin(hush, clock);
    hush_end(first);
    // One second outlasts the first guard's tail, so only the second's open count still silences
    // the batch.
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(hushed());
    EXPECT_EQ(batch[0], (std::vector<float>{0.0f, 0.0f}));
  }  // the second ends here
  clock.advance(std::chrono::milliseconds(399));
  EXPECT_TRUE(hushed());
  // At exactly 400 ms the deadline is no longer ahead, so the hush is over.
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(hushed());
  std::vector<std::vector<float>> none;
  EXPECT_FALSE(hush_apply(*hush, none, clock));
  EXPECT_EQ(hush->count, 0u);
}

}  // namespace
}  // namespace tavro::engine
