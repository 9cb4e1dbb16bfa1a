#include "base/job_threads.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "base/clock.h"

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

// Quit while one job obeys its flag and one hangs where no flag is looked at: the bounded close joins the first,
// lets the second run on after the limit, and the second may still end later without touching the owner.
TEST(JobThreads, CloseWithinJoinsTheJobsThatEndAndLetsAHungOneGoAtTheLimit) {
  ManualClock clock;
  std::atomic<int> ended{0};
  auto obeys = std::make_shared<StopFlag>(false);
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
  };
  auto gate = std::make_shared<Gate>();
  std::size_t let_go = 99;
  {
    auto jobs = std::make_unique<JobThreads>();
    ASSERT_TRUE(jobs->start(kSpawn, {.name = "tavro-job-obeys"}, obeys, until_cancelled(obeys, ended)));
    ASSERT_TRUE(jobs->start(kSpawn, {.name = "tavro-job-hangs"}, std::make_shared<StopFlag>(false), [gate] {
      std::unique_lock lock(gate->mutex);
      gate->opened.wait(lock, [&gate] { return gate->open; });
    }));
    std::thread closer([&] { let_go = jobs->close_within(std::chrono::seconds(5), clock); });
    // The job that obeys ends in real time, once it sees its flag; its name leaves the registry after its mark.
    for (;;) {
      const auto names = live_thread_names();
      if (std::count(names.begin(), names.end(), "tavro-job-obeys") == 0) break;
      std::this_thread::yield();
    }
    EXPECT_EQ(ended.load(), 1);
    clock.await_waiters(1);
    clock.advance(std::chrono::seconds(4));
    clock.await_waiters(1);  // the hung job still runs: the close waits on
    clock.advance(std::chrono::seconds(1));
    closer.join();
    jobs.reset();  // the owner goes while the hung job still runs
  }
  EXPECT_EQ(let_go, 1u);
  const auto live = live_thread_names();
  EXPECT_EQ(std::count(live.begin(), live.end(), "tavro-job-obeys"), 0);
  EXPECT_EQ(std::count(live.begin(), live.end(), "tavro-job-hangs"), 1);
  {
    std::lock_guard lock(gate->mutex);
    gate->open = true;
  }
  gate->opened.notify_all();
  for (;;) {
    const auto names = live_thread_names();
    if (std::count(names.begin(), names.end(), "tavro-job-hangs") == 0) break;
    std::this_thread::yield();
  }
}

TEST(JobThreads, CloseWithinReturnsAsSoonAsEveryJobEnded) {
  ManualClock clock;  // never moved: only the jobs' ends can let the close return
  JobThreads jobs;
  std::atomic<int> ended{0};
  auto cancel = std::make_shared<StopFlag>(false);
  ASSERT_TRUE(jobs.start(kSpawn, {.name = "tavro-job-quick"}, cancel, until_cancelled(cancel, ended)));
  EXPECT_EQ(jobs.close_within(std::chrono::hours(1), clock), 0u);
  EXPECT_EQ(ended.load(), 1);
}

TEST(JobThreads, AnAdoptedThreadIsJoinedOnceItEndedAndAHeldOneByClose) {
  JobThreads jobs;
  auto ends_now = spawn_thread({.name = "tavro-job-adopted"}, [] {});
  ASSERT_TRUE(ends_now);
  jobs.adopt(std::move(*ends_now));
  while (jobs.running() != 0) std::this_thread::yield();  // asked of the thread itself: it is joined by then

  std::atomic<bool> go{false};
  std::atomic<bool> ended{false};
  auto held = spawn_thread({.name = "tavro-job-adopted-held"}, [&] {
    while (!go.load()) std::this_thread::yield();
    ended = true;
  });
  ASSERT_TRUE(held);
  jobs.adopt(std::move(*held));
  EXPECT_EQ(jobs.running(), 1u);
  std::thread opener([&] { go = true; });
  jobs.close();  // joins it: its end is its own
  opener.join();
  EXPECT_TRUE(ended.load());

  auto late = spawn_thread({.name = "tavro-job-adopted-late"}, [] {});
  ASSERT_TRUE(late);
  jobs.adopt(std::move(*late));  // after close: joined at once
  const auto live = live_thread_names();
  EXPECT_EQ(std::count(live.begin(), live.end(), "tavro-job-adopted-late"), 0);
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
