/*
 * Keeps one scripted answer, one watcher and a log of calls behind a single mutex. A run logs its
 * call and copies the answer and watcher in one locked step, so a change made meanwhile counts
 * only for later runs.
 */
#include "platform/fake/fake_programs.h"

#include <utility>

namespace tavro::platform {

void FakePrograms::answer(Result<base::ExitStatus> answer) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(answer);
}

std::vector<ProgramCall> FakePrograms::calls() {
  std::lock_guard lock(mutex_);
  return calls_;
}

void FakePrograms::on_run(std::function<void(const ProgramCall&)> watcher) {
  std::lock_guard lock(mutex_);
  watcher_ = std::move(watcher);
}

Result<base::ExitStatus> FakePrograms::run(const ProgramCall& call) {
  std::function<void(const ProgramCall&)> watcher;
  Result<base::ExitStatus> answer = base::ExitStatus{};
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    watcher = watcher_;
    answer = answer_;
  }
  // The watcher runs with the mutex free, so it may itself use calls() or answer() without
  // deadlock.
  if (watcher) watcher(call);
  return answer;
}

}  // namespace tavro::platform
