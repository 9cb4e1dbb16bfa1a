// JobThreads: the threads of jobs that run on their own (the model installs, a route table fetch), each with its cancel
// flag, and the owner that ends them: close() raises every flag and joins every thread, so no job outlives the program
// state it reports to. A job's thread is joined once its body has returned, at the next start, so the list
// holds only jobs that may still run. Any thread.
//
//   auto started = app.state().install_threads.start(spawn, {.name = "tavro-install"}, cancel, [&app] { ... });
//   app.state().install_threads.close();   // at quit: the downloads see their flags and end, then are joined
//
// A job without a flag (null) is one that ends on its own within a bounded time; close() only joins it.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/stop_flag.h"
#include "base/thread.h"

namespace tavro::base {

// kJobsClosing: the answer to a start after close().
inline constexpr std::string_view kJobsClosing = "the program is closing";

class JobThreads {
 public:
  using Spawn = std::function<Result<Thread>(ThreadOptions, std::function<void()>)>;

  JobThreads() = default;
  JobThreads(const JobThreads&) = delete;
  JobThreads& operator=(const JobThreads&) = delete;
  ~JobThreads() { close(); }

  // start: runs `body` on a thread that `spawn` starts with `options`, owned here with `cancel`. Fails with
  // what `spawn` fails with, or Unavailable kJobsClosing after close() (nothing runs then).
  [[nodiscard]] Result<void> start(const Spawn& spawn, ThreadOptions options, std::shared_ptr<StopFlag> cancel,
                                   std::function<void()> body);
  // close: raises every job's cancel flag, joins every thread, and refuses later starts. Again later: nothing.
  void close();
  // running: the jobs whose bodies have not returned yet.
  std::size_t running() const;

 private:
  struct Job {
    std::shared_ptr<StopFlag> cancel;
    std::shared_ptr<std::atomic<bool>> ended;
    Thread thread;
  };

  mutable std::mutex mutex_;
  std::vector<Job> jobs_;
  bool closing_ = false;
};

}  // namespace tavro::base
