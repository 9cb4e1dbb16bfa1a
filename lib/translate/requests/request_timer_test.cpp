/*
 * Checks arming, taking and the separation of threads with fixed times, so that no test has to
 * sleep.
 */
#include "translate/requests/request_timer.h"

#include <thread>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

using namespace std::chrono_literals;

TEST(RequestTimer, RecordsOnlyWhileArmedAndOnlyItsOwnThread) {
  const base::SteadyTime t0{};
  request_timer_record(t0, 1s, 1s, {});  // not armed: nothing
  EXPECT_EQ(request_timer_take(), std::nullopt);

  request_timer_start();
  EXPECT_EQ(request_timer_take(), std::nullopt) << "armed, but no request";
  request_timer_record(t0, 1s, 1s, {});
  EXPECT_EQ(request_timer_take(), std::nullopt) << "the take left it not armed";

  request_timer_start();
  request_timer_record(t0 + 5s, 2s, 3s, {1, 0, 0, 65535, 0, 0});
  // Joined at once; had its hour reached this thread's timer, the sums below would show it.
  std::thread([&] { request_timer_record(t0, 1h, 1h, {}); }).join();  // another thread's timer is not armed
  request_timer_record(t0 + 9s, 1s, 4s, {1, 2, 0, 1, 0, 0});
  // The first asking time is kept, 2 s + 1 s waited, 3 s + 4 s run; the fourth count stays at
  // 65,535.
  const RequestTimer expected{t0 + 5s, 3s, 7s, 2, {2, 2, 0, 65535, 0, 0}};
  EXPECT_EQ(request_timer_take(), expected);
  EXPECT_EQ(request_timer_take(), std::nullopt);
}

}  // namespace
}  // namespace tavro::translate
