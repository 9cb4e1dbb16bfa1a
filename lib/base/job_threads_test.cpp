#include "base/job_threads.h"

#include <chrono>
#include <condition_variable>
#include <thread>

#include <gtest/gtest.h>

namespace tavro::base {
namespace {

const JobThreads::Spawn kSpawn = [](ThreadOptions options, std::function<void()> body) {
  return spawn_thread(std::move(options), std::move(body));
};

// A job that runs until its cancel flag rises, as a download does.
std::function<void()> until_cancelled(const std::shared_ptr<StopFlag>& cancel, std::atomic<int>& ended) {
  return [cancel, &ended] {
    while (!cancel->load()) std::this_thread::yield();
    ++ended;
  };
}

TEST(JobThreads, CloseRaisesEveryJobsFlagAndReturnsOnlyWhenEveryThreadHasEnded) {
  JobThreads jobs;
  std::atomic<int> ended{0};
  auto first = std::make_shared<StopFlag>(false);
  auto second = std::make_shared<StopFlag>(false);
  ASSERT_TRUE(jobs.start(kSpawn, {.name = "tavro-job-one"}, first, until_cancelled(first, ended)));
  ASSERT_TRUE(jobs.start(kSpawn, {.name = "tavro-job-two"}, second, until_cancelled(second, ended)));
  EXPECT_EQ(jobs.running(), 2u);

  jobs.close();
  EXPECT_TRUE(first->load());
  EXPECT_TRUE(second->load());
  EXPECT_EQ(ended.load(), 2);
  const auto live = live_thread_names();
  EXPECT_EQ(std::count(live.begin(), live.end(), "tavro-job-one"), 0);

  auto later = std::make_shared<StopFlag>(false);
  bool ran = false;
  auto refused = jobs.start(kSpawn, {.name = "tavro-job-late"}, later, [&ran] { ran = true; });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, kJobsClosing);
  jobs.close();  // again: nothing
  EXPECT_FALSE(ran);
}

TEST(JobThreads, AJobThatEndedOnItsOwnIsJoinedAtTheNextStartAndAFailedSpawnKeepsNothing) {
  JobThreads jobs;
  std::atomic<int> ended{0};
  auto done = std::make_shared<StopFlag>(false);
  ASSERT_TRUE(jobs.start(kSpawn, {.name = "tavro-job-short"}, done, [&ended] { ++ended; }));
  while (jobs.running() != 0) std::this_thread::yield();
  EXPECT_FALSE(done->load());  // its flag was never needed

  const JobThreads::Spawn refuses = [](ThreadOptions, std::function<void()>) -> Result<Thread> {
    return fail(ErrorKind::Unavailable, "failed to start a thread");
  };
  auto refused = jobs.start(refuses, {.name = "tavro-job-none"}, done, [] {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "failed to start a thread");
  EXPECT_EQ(jobs.running(), 0u);
  EXPECT_EQ(ended.load(), 1);
}

TEST(JobThreads, GoingClosesToo) {
  std::atomic<int> ended{0};
  auto cancel = std::make_shared<StopFlag>(false);
  {
    JobThreads jobs;
    ASSERT_TRUE(jobs.start(kSpawn, {.name = "tavro-job-going"}, cancel, until_cancelled(cancel, ended)));
  }
  EXPECT_EQ(ended.load(), 1);
}

}  // namespace
}  // namespace tavro::base
