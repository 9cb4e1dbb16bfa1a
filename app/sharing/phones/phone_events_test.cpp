#include "sharing/phones/phone_events.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace tavro::app::sharing {
namespace {

using namespace std::chrono_literals;

TEST(PhoneEvents, APollWaitsForTheNextEventOrItsDeadline) {
  base::ManualClock clock;
  PhoneEvents events;
  const std::atomic<bool> open{true};
  events.push({{"kind", "line"}});

  // Behind: answered at once.
  EXPECT_EQ(events.wait_past(0, clock.now() + 1500ms, clock, open), 1u);

  // Up to date: answered by the next push.
  std::atomic<std::uint64_t> got{0};
  std::thread poll([&] { got = events.wait_past(1, clock.now() + 1500ms, clock, open); });
  clock.await_waiters(1);
  EXPECT_EQ(events.push({{"kind", "draft"}}), 2u);
  poll.join();
  EXPECT_EQ(got.load(), 2u);

  // Nothing new: answered at the deadline, no sooner.
  std::thread idle([&] { got = events.wait_past(2, clock.now() + 1500ms, clock, open); });
  clock.await_waiters(1);
  clock.advance(1499ms);
  clock.await_waiters(1);
  clock.advance(1ms);
  idle.join();
  EXPECT_EQ(got.load(), 2u);
}

TEST(PhoneEvents, AClosedServerIsNotWaitedFor) {
  base::ManualClock clock;
  PhoneEvents events;
  const std::atomic<bool> closed{false};
  EXPECT_EQ(events.wait_past(0, clock.now() + 1h, clock, closed), 0u);
}

}  // namespace
}  // namespace tavro::app::sharing
