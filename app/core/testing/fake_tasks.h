// FakeTasks: a Tasks for tests that runs nothing until the test says: spawned work waits in one queue (both
// pools share it) and run_all() runs it on the calling thread, including what it spawns meanwhile.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "core/tasks.h"

namespace tavro::app::core::testing {

class FakeTasks final : public Tasks {
 public:
  void spawn(std::function<void()> task) override { push(std::move(task)); }
  void spawn_blocking(std::function<void()> task) override { push(std::move(task)); }

  // run_all: runs the queue until it is empty; answers how many ran.
  std::size_t run_all() {
    std::size_t ran = 0;
    for (;;) {
      std::function<void()> next;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return ran;
        next = std::move(queue_.front());
        queue_.pop_front();
      }
      next();
      ++ran;
    }
  }
  std::size_t waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
  }

 private:
  void push(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }

  mutable std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace tavro::app::core::testing
