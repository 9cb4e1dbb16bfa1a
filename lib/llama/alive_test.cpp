#include "llama/alive.h"

#include <future>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "llama/testing/llama_inside.h"

namespace tavro::llama {
namespace {

using AliveInside = testing::LlamaInside;

TEST(LiveModels, WaitIdleAnswersAtOnceWhenNoneIsAlive) {
  LiveModels models;
  base::ManualClock clock;
  EXPECT_TRUE(models.wait_idle(std::chrono::seconds(5), clock));
  models.remove();  // never below zero
  EXPECT_EQ(AliveInside::live_count(models), 0u);
}

TEST(LiveModels, WaitIdleEndsWhenTheLastModelGoesOrTheTimeRunsOut) {
  LiveModels models;
  base::ManualClock clock;
  models.add();
  models.add();

  auto timed_out = std::async(std::launch::async, [&] { return models.wait_idle(std::chrono::seconds(5), clock); });
  clock.await_waiters(1);
  clock.advance(std::chrono::seconds(5));
  EXPECT_FALSE(timed_out.get());

  auto idle = std::async(std::launch::async, [&] { return models.wait_idle(std::chrono::seconds(5), clock); });
  clock.await_waiters(1);
  models.remove();
  EXPECT_EQ(AliveInside::live_count(models), 1u);
  models.remove();
  EXPECT_TRUE(idle.get());
}

}  // namespace
}  // namespace tavro::llama
