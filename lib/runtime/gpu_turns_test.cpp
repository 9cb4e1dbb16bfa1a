#include "runtime/gpu_turns.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/testing/ticket_lock_inside.h"

namespace tavro::runtime {
namespace {

using ::testing::ElementsAre;
using Inside = testing::TicketLockInside;

// Waits (without a timer) until `lock` has handed out `n` tickets.
void await_tickets(const TicketLock& lock, std::uint64_t n) {
  while (Inside::next_ticket(lock) < n) std::this_thread::yield();
}

TEST(TicketLock, ServesTurnsInTicketOrder) {
  TicketLock lock;
  lock.take();  // ticket 0, served at once

  std::mutex order_mutex;
  std::vector<int> order;
  std::atomic<int> finished{0};
  std::vector<std::thread> waiters;
  for (int i = 1; i <= 3; ++i) {
    waiters.emplace_back([&, i] {
      lock.take();
      {
        std::lock_guard guard(order_mutex);
        order.push_back(i);
      }
      finished.fetch_add(1);
      lock.give();
    });
    await_tickets(lock, static_cast<std::uint64_t>(i) + 1);  // waiter i holds ticket i
  }
  // Every waiter has its ticket and none may run before the first turn is given.
  EXPECT_EQ(finished.load(), 0);
  EXPECT_EQ(Inside::now_serving(lock), 0u);
  lock.give();
  for (auto& t : waiters) t.join();
  EXPECT_THAT(order, ElementsAre(1, 2, 3));
  EXPECT_EQ(Inside::now_serving(lock), 4u);
}

TEST(TicketLock, AGiveWithoutATurnDoesNotSkipTheNextTaker) {
  TicketLock lock;
  lock.give();  // nothing taken: ignored
  lock.take();  // would wait forever if the stray give had been counted
  lock.give();
  lock.give();
  EXPECT_EQ(Inside::next_ticket(lock), 1u);
  EXPECT_EQ(Inside::now_serving(lock), 1u);
  lock.take();
  EXPECT_EQ(Inside::now_serving(lock), 1u);
  lock.give();
}

TEST(GpuTurn, OnlyDirectMlAndNoAcceleratorTakeTurns) {
  const std::uint64_t before = Inside::next_ticket(gpu_turns());
  EXPECT_FALSE(take_gpu_turn(Cpu{}));
  EXPECT_FALSE(take_gpu_turn(Cuda{.device = 0}));
  EXPECT_EQ(Inside::next_ticket(gpu_turns()), before);

  {
    GpuTurn turn(DirectMl{.device = 0});
    EXPECT_TRUE(turn.taken());
  }
  {
    GpuTurn turn(std::nullopt);
    EXPECT_TRUE(turn.taken());
  }
  EXPECT_EQ(Inside::next_ticket(gpu_turns()), before + 2);
  EXPECT_EQ(Inside::now_serving(gpu_turns()), before + 2);  // both given back
}

TEST(GpuTurn, IsGivenBackWhenTheInferenceFails) {
  auto inference = [](bool fails) -> bool {
    GpuTurn turn(DirectMl{});
    return !fails;
  };
  EXPECT_FALSE(inference(true));
  // The next taker is served at once.
  std::thread([] { GpuTurn turn(DirectMl{}); }).join();
  EXPECT_EQ(Inside::now_serving(gpu_turns()), Inside::next_ticket(gpu_turns()));
}

TEST(GpuLoadLock, SerialisesDirectMlLoadsOnly) {
  auto cpu = gpu_load_lock(Cpu{});
  auto cuda = gpu_load_lock(Cuda{.device = 0});
  EXPECT_FALSE(cpu.owns_lock());
  EXPECT_FALSE(cuda.owns_lock());

  auto held = gpu_load_lock(DirectMl{});
  ASSERT_TRUE(held.owns_lock());
  std::atomic<bool> second{false};
  std::thread other([&] {
    auto lock = gpu_load_lock(std::nullopt);
    second = lock.owns_lock();
  });
  // A CPU load on another thread goes ahead while the DirectML load lock is held.
  std::thread([] { EXPECT_FALSE(gpu_load_lock(Cpu{}).owns_lock()); }).join();
  EXPECT_FALSE(second.load());
  held.unlock();
  other.join();
  EXPECT_TRUE(second.load());
}

}  // namespace
}  // namespace tavro::runtime
