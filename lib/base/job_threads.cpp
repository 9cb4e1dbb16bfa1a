#include "base/job_threads.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

namespace tavro::base {

Result<void> JobThreads::start(const Spawn& spawn, ThreadOptions options, std::shared_ptr<StopFlag> cancel,
                               std::function<void()> body) {
  auto ended = std::make_shared<std::atomic<bool>>(false);
  std::vector<Job> finished;  // joined when this returns, after the lock is let go
  std::lock_guard lock(mutex_);
  if (closing_) return fail(ErrorKind::Unavailable, std::string(kJobsClosing));
  const auto done =
      std::stable_partition(jobs_.begin(), jobs_.end(), [](const Job& job) { return !job.ended->load(); });
  std::move(done, jobs_.end(), std::back_inserter(finished));
  jobs_.erase(done, jobs_.end());
  auto thread = spawn(std::move(options), [body = std::move(body), ended] {
    struct Mark {
      std::atomic<bool>& ended;
      ~Mark() { ended.store(true); }
    } mark{*ended};
    body();
  });
  if (!thread) return std::unexpected(thread.error());
  jobs_.push_back({std::move(cancel), std::move(ended), std::move(*thread)});
  return {};
}

void JobThreads::close() {
  std::vector<Job> all;
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    all.swap(jobs_);
  }
  for (Job& job : all) {
    if (job.cancel) job.cancel->store(true);
  }
  for (Job& job : all) job.thread.join();
}

std::size_t JobThreads::running() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(jobs_.begin(), jobs_.end(), [](const Job& job) { return !job.ended->load(); }));
}

}  // namespace tavro::base
