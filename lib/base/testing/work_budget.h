// For tests that guard against work growing faster than its input (a pass per word over a long line): a
// bound that a linear pass meets by far and a quadratic one misses by far. It is no speed goal (those are
// measured in bench/); sanitizer builds, unoptimised and many times slower, get a wider bound.
//
//   tavro::base::testing::expect_within_budget("repeats", [&] { repeats(line, {earlier}); });
#pragma once

#include <time.h>

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

namespace tavro::base::testing {

#ifdef NDEBUG
inline constexpr std::chrono::milliseconds kLongInputBudget{5000};
#else
inline constexpr std::chrono::milliseconds kLongInputBudget{60000};
#endif

// process_cpu_time: the processor time every thread of this process has used so far.
inline std::chrono::nanoseconds process_cpu_time() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// expect_within_budget: runs `work` once and fails the test when it used more than kLongInputBudget of
// processor time. Processor time, not time on the wall: on a loaded machine the work waits for a core, and
// that waiting says nothing about how the work grows.
inline void expect_within_budget(const char* what, const std::function<void()>& work) {
  const auto start = process_cpu_time();
  work();
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(process_cpu_time() - start);
  EXPECT_LT(spent, kLongInputBudget) << what << " took " << spent.count() << " ms of processor time";
}

}  // namespace tavro::base::testing
