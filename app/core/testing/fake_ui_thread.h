// FakeUiThread: the user interface thread of a test. post() (from any thread) queues work; the test's own
// thread plays the user interface thread and runs what was queued with run_until or run_all.
//
//   FakeUiThread ui;
//   t.post_to_ui = ui.poster();
//   ... start task commands ...
//   ASSERT_TRUE(ui.run_until([&] { return replies.size() == 2; }));
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace tavro::app::core::testing {

class FakeUiThread {
 public:
  void post(std::function<void()> work) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(work));
    }
    posted_.notify_one();
  }

  // poster: post() as the App's post_to_ui. The FakeUiThread must outlive the App's tasks.
  std::function<void(std::function<void()>)> poster() {
    return [this](std::function<void()> work) { post(std::move(work)); };
  }

  // run_all: runs what is queued now, and what that queues, until the queue is empty; answers how many ran.
  std::size_t run_all() {
    std::size_t ran = 0;
    while (auto next = take()) {
      next();
      ++ran;
    }
    return ran;
  }

  // run_until: runs queued work as it comes until `done()` holds; false when nothing was posted for
  // `patience` (a fault of the code under test, reported instead of hanging).
  bool run_until(const std::function<bool()>& done, std::chrono::seconds patience = std::chrono::seconds(30)) {
    while (!done()) {
      std::function<void()> next;
      {
        std::unique_lock lock(mutex_);
        if (!posted_.wait_for(lock, patience, [&] { return !queue_.empty(); })) return false;
        next = std::move(queue_.front());
        queue_.pop_front();
      }
      next();
    }
    return true;
  }

 private:
  std::function<void()> take() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return nullptr;
    auto next = std::move(queue_.front());
    queue_.pop_front();
    return next;
  }

  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace tavro::app::core::testing
