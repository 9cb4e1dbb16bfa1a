/*
 * Starts six threads on one cell whose probe blocks until the test releases it, and checks that
 * the probe ran once and that result_if_known() answers null until then.
 */
#include "models/gpu_probe_cell.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::models {
namespace {

const GpuProbe kFound{ProbedGpu{"Tesla T4", 7.5F, 15360}, "cuda13"};

TEST(GpuProbeCell, ProbesOnceAndEveryCallerGetsThatAnswer) {
  std::atomic<int> runs = 0;
  // The probe holds until the test lets it go, so that every caller arrives while it runs.
  std::mutex mutex;
  std::condition_variable changed;
  bool release = false;
  GpuProbeCell cell([&] {
    ++runs;
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return release; });
    return kFound;
  });
  EXPECT_EQ(cell.result_if_known(), nullptr) << "nothing is known before a first result()";

  // The vector has its full size before the threads start, and each thread writes only its own
  // element, so no lock is needed; join() makes the writes visible here.
  std::vector<const GpuProbe*> answers(6, nullptr);
  std::vector<std::thread> callers;
  for (std::size_t at = 0; at < answers.size(); ++at) {
    callers.emplace_back([&cell, &answers, at] { answers[at] = &cell.result(); });
  }
  while (runs.load() == 0) std::this_thread::yield();  // the first caller is inside the probe
  EXPECT_EQ(cell.result_if_known(), nullptr) << "never waits for a probe that runs";
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  for (std::thread& caller : callers) caller.join();

  EXPECT_EQ(runs.load(), 1);
  // Compares addresses: each caller must hold a reference to the cell's own value, not an equal
  // copy.
  for (const GpuProbe* answer : answers) EXPECT_EQ(answer, &cell.result());
  EXPECT_EQ(cell.result(), kFound);
  ASSERT_NE(cell.result_if_known(), nullptr);
  EXPECT_EQ(*cell.result_if_known(), kFound);
  EXPECT_EQ(runs.load(), 1);
}

}  // namespace
}  // namespace tavro::models
