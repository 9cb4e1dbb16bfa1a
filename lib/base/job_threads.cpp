#include "base/job_threads.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>
#include <utility>

namespace tavro::base {
namespace {

constexpr auto kAdoptedLook = std::chrono::milliseconds(20);

}  // namespace

Result<void> JobThreads::start(const Spawn& spawn, ThreadOptions options, std::shared_ptr<StopFlag> cancel,
                               std::function<void()> body) {
  auto ended = std::make_shared<std::atomic<bool>>(false);
  std::vector<Job> finished;  // joined when this returns, after the lock is let go
  std::lock_guard lock(mutex_);
  if (closing_) return fail(ErrorKind::Unavailable, std::string(kJobsClosing));
  const auto done = std::stable_partition(jobs_.begin(), jobs_.end(), [](Job& job) { return !job.returned(); });
  std::move(done, jobs_.end(), std::back_inserter(finished));
  jobs_.erase(done, jobs_.end());
  auto thread = spawn(std::move(options), [body = std::move(body), ended, ends = ends_] {
    struct Mark {
      std::atomic<bool>& ended;
      Ends& ends;
      ~Mark() {
        {
          std::lock_guard lock(ends.mutex);
          ended.store(true);
        }
        ends.returned.notify_all();
      }
    } mark{*ended, *ends};
    body();
  });
  if (!thread) return std::unexpected(thread.error());
  jobs_.push_back({std::move(cancel), std::move(ended), std::move(*thread)});
  return {};
}

void JobThreads::adopt(Thread thread) {
  std::unique_lock lock(mutex_);
  if (closing_) {
    lock.unlock();
    thread.join();
    return;
  }
  std::erase_if(jobs_, [](Job& job) { return !job.ended && job.thread.try_join(); });
  jobs_.push_back({nullptr, nullptr, std::move(thread)});
}

std::vector<JobThreads::Job> JobThreads::take_all() {
  std::vector<Job> all;
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    all.swap(jobs_);
  }
  for (Job& job : all) {
    if (job.cancel) job.cancel->store(true);
  }
  return all;
}

void JobThreads::close() {
  for (Job& job : take_all()) job.thread.join();
}

std::size_t JobThreads::close_within(Duration limit, Clock& clock) {
  std::vector<Job> all = take_all();
  const auto all_returned = [&all] {
    return std::all_of(all.begin(), all.end(), [](Job& job) { return job.returned(); });
  };
  // An adopted thread tells nobody of its end: while one is kept, the wait looks again every kAdoptedLook.
  const bool adopted = std::any_of(all.begin(), all.end(), [](const Job& job) { return !job.ended; });
  const SteadyTime deadline = deadline_after(clock.now(), limit);
  {
    std::unique_lock lock(ends_->mutex);
    while (!clock.wait_until(lock, ends_->returned,
                             adopted ? std::min(deadline, deadline_after(clock.now(), kAdoptedLook)) : deadline,
                             all_returned) &&
           clock.now() < deadline) {
    }
  }
  std::size_t let_go = 0;
  for (Job& job : all) {
    if (job.returned()) {
      job.thread.join();
    } else {
      job.thread.detach();
      ++let_go;
    }
  }
  return let_go;
}

std::size_t JobThreads::running() {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count_if(jobs_.begin(), jobs_.end(), [](Job& job) { return !job.returned(); }));
}

}  // namespace tavro::base
