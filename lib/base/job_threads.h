// JobThreads: the threads of jobs that run on their own (the model installs, a route table fetch), each with its cancel
// flag, and the owner that ends them: close() raises every flag and joins every thread, so no job outlives the program
// state it reports to. A job's thread is joined once its body has returned, at the next start, so the list
// holds only jobs that may still run. Any thread.
//
//   auto started = app.state().install_threads.start(spawn, {.name = "tavro-install"}, cancel, [&app] { ... });
//   app.state().install_threads.close();   // at quit: the downloads see their flags and end, then are joined
//
// A job without a flag (null) is one that ends on its own within a bounded time; close() only joins it. Jobs that
// may hang where no flag is looked at (a model stuck inside its library) are ended with close_within at the end of
// the process: it waits a bounded time and lets the rest run on.
//
//   if (const auto left = loose.close_within(std::chrono::seconds(5), clock)) log_line("tavro", "...");
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "base/clock.h"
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
  // adopt: keeps `thread`, started elsewhere, whose owner lets go of it while it may still run (its work ends on its
  // own); it is joined at a later start once it has ended, and by close() / close_within. After close(): joined here.
  void adopt(Thread thread);
  // close: raises every job's cancel flag, joins every thread, and refuses later starts. Again later: nothing.
  void close();
  // close_within: close(), but waits at most `limit` on `clock` for the bodies to return: the threads whose bodies
  // returned are joined, the others are let go (detached). Answers how many were let go.
  std::size_t close_within(Duration limit, Clock& clock);
  // running: the jobs whose bodies have not returned yet.
  std::size_t running();

 private:
  struct Job {
    std::shared_ptr<StopFlag> cancel;
    std::shared_ptr<std::atomic<bool>> ended;  // null for an adopted thread: its end is asked of the thread itself
    Thread thread;

    bool returned() { return ended ? ended->load() : thread.try_join(); }
  };
  // Ends: told as each body returns; shared with the threads, since one that close_within let go may return after
  // this owner has gone.
  struct Ends {
    std::mutex mutex;
    std::condition_variable returned;
  };

  // take_all: refuses later starts and takes every job out, raising their cancel flags.
  std::vector<Job> take_all();

  std::shared_ptr<Ends> ends_ = std::make_shared<Ends>();
  mutable std::mutex mutex_;
  std::vector<Job> jobs_;
  bool closing_ = false;
};

}  // namespace tavro::base
