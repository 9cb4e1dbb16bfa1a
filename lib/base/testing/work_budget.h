// For tests that guard against work growing faster than its input (a pass per word over a long line): a
// bound that a linear pass meets by far and a quadratic one misses by far. It is no speed goal (those are
// measured in bench/); sanitizer builds, unoptimised and many times slower, get a wider bound.
//
//   tavro::base::testing::expect_within_budget("repeats", [&] { repeats(line, {earlier}); });
#pragma once

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

namespace tavro::base::testing {

#ifdef NDEBUG
inline constexpr std::chrono::milliseconds kLongInputBudget{5000};
#else
inline constexpr std::chrono::milliseconds kLongInputBudget{60000};
#endif

// expect_within_budget: runs `work` once and fails the test when it took longer than kLongInputBudget.
inline void expect_within_budget(const char* what, const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_LT(spent, kLongInputBudget) << what << " took " << spent.count() << " ms";
}

}  // namespace tavro::base::testing
