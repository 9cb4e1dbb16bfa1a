// ClosingThreads: threads that sleep on `woken` under `mutex` until `closing` rises. close() raises it, wakes
// them all and joins every one; their owner calls it before the parts those threads read go (going closes too).
//
//   hold.threads.push_back(std::move(thread));           // under threads_mutex
//   clock.wait_until(lock, hold.woken, deadline, [&] { return hold.closing; });   // in the thread, under mutex
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

#include "base/thread.h"

namespace tavro::app {

struct ClosingThreads {
  ClosingThreads() = default;
  ClosingThreads(const ClosingThreads&) = delete;
  ClosingThreads& operator=(const ClosingThreads&) = delete;
  ~ClosingThreads() { close(); }

  // close: raises `closing`, wakes every thread and joins it; again later, joins what was added since.
  void close() {
    {
      std::lock_guard lock(mutex);
      closing = true;
    }
    woken.notify_all();
    std::vector<base::Thread> all;
    {
      std::lock_guard lock(threads_mutex);
      all.swap(threads);
    }
    for (base::Thread& thread : all) thread.join();
  }

  std::mutex mutex;  // guards `closing` (and what an owner adds beside it), the threads' sleep
  std::condition_variable woken;
  bool closing = false;
  std::mutex threads_mutex;
  std::vector<base::Thread> threads;
};

}  // namespace tavro::app
