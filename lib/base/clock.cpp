#include "base/clock.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "base/log.h"

namespace tavro::base {

namespace {

class SystemClock final : public Clock {
 public:
  SteadyTime now() const override { return std::chrono::steady_clock::now(); }
  WallTime wall_now() const override { return std::chrono::system_clock::now(); }
  void sleep_until(SteadyTime deadline) override { std::this_thread::sleep_until(deadline); }
  bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, SteadyTime deadline,
                  const std::function<bool()>& pred) override {
    return cv.wait_until(lock, deadline, [&] { return pred(); });
  }
};

}  // namespace

struct ManualClock::ThreadMark {
  std::atomic<bool> ended = false;
};

// The mark is set to ended by the thread's own thread_local as the thread ends.
std::shared_ptr<const ManualClock::ThreadMark> ManualClock::this_thread_mark() {
  struct Holder {
    std::shared_ptr<ThreadMark> mark = std::make_shared<ThreadMark>();
    ~Holder() { mark->ended.store(true); }
  };
  thread_local Holder holder;
  return holder.mark;
}

SteadyTime deadline_after(SteadyTime now, Duration d) {
  if (d <= Duration::zero()) return now;
  if (d >= SteadyTime::max() - now) return SteadyTime::max();
  return now + d;
}

std::uint64_t wall_ms(const Clock& clock) {
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(clock.wall_now().time_since_epoch());
  return since.count() > 0 ? static_cast<std::uint64_t>(since.count()) : 0;
}

std::uint64_t wall_seconds(const Clock& clock) {
  const auto since = std::chrono::duration_cast<std::chrono::seconds>(clock.wall_now().time_since_epoch());
  return since.count() > 0 ? static_cast<std::uint64_t>(since.count()) : 0;
}

float seconds_f32(Duration d) {
  if (d <= Duration::zero()) return 0.0F;
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(d);
  return static_cast<float>(whole.count()) + static_cast<float>((d - whole).count()) / 1e9F;
}

void Clock::sleep_for(Duration d) { sleep_until(deadline_after(now(), d)); }

bool Clock::wait_for(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Duration timeout,
                     const std::function<bool()>& pred) {
  return wait_until(lock, cv, deadline_after(now(), timeout), pred);
}

Clock& system_clock() {
  static SystemClock* clock = new SystemClock;  // never destroyed: detached threads may still use it at exit
  return *clock;
}

ManualClock::ManualClock()
    : now_(SteadyTime(std::chrono::hours(1000))),
      wall_(std::chrono::sys_days(std::chrono::year(2026) / std::chrono::January / 1)) {}

SteadyTime ManualClock::now() const {
  std::lock_guard guard(mutex_);
  return now_;
}

WallTime ManualClock::wall_now() const {
  std::lock_guard guard(mutex_);
  return wall_;
}

void ManualClock::sleep_until(SteadyTime deadline) {
  std::mutex mutex;
  std::condition_variable cv;
  std::unique_lock lock(mutex);
  wait_until(lock, cv, deadline, [] { return false; });
}

// The waiter holds its own mutex from each check of time and predicate until cv.wait releases it, and
// advance() takes that mutex before notifying: so a notify can never fall between a check and the wait.
bool ManualClock::wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, SteadyTime deadline,
                             const std::function<bool()>& pred) {
  Waiter self{lock.mutex(), &cv, deadline, this_thread_mark()};
  std::unique_lock guard(mutex_);
  waiters_.push_back(&self);
  std::erase(away_, self.thread);
  for (;;) {
    const bool due = now_ >= deadline;
    guard.unlock();
    const bool result = pred();  // outside mutex_: the predicate may read this clock
    guard.lock();
    // While an advance() is about to lock our mutex, `self` must stay registered and alive: wait for its
    // notify instead of returning.
    if ((result || due) && self.pinned == 0) {
      set_blocked(self, false);
      waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &self));
      away_.push_back(self.thread);   // what it does now comes before time moves on
      waiters_changed_.notify_all();  // a step() may have waited for this thread to look again
      return result;
    }
    // An advance() that came in meanwhile notifies us once we wait: we are not settled until we looked again.
    set_blocked(self, !result && !due && self.pinned == 0);
    guard.unlock();
    cv.wait(lock);
    guard.lock();
  }
}

void ManualClock::advance(Duration d) {
  std::unique_lock guard(mutex_);
  advance_locked(guard, d);
}

void ManualClock::advance_locked(std::unique_lock<std::mutex>& guard, Duration d) {
  d = std::max(d, Duration::zero());
  now_ += d;
  wall_ += std::chrono::duration_cast<WallTime::duration>(d);
  const std::vector<Waiter*> woken = waiters_;
  for (Waiter* w : woken) {
    ++w->pinned;
    set_blocked(*w, false);
  }
  guard.unlock();
  for (Waiter* w : woken) {
    std::lock_guard waiter_lock(*w->mutex);
    std::condition_variable* cv = w->cv;
    {
      std::lock_guard guard(mutex_);
      --w->pinned;
    }
    // Still under the waiter's mutex: it cannot leave wait_until (and free its cv) before this returns.
    cv->notify_all();
  }
}

bool ManualClock::step(Duration most, const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  std::unique_lock guard(mutex_);
  for (;;) {
    guard.unlock();
    const bool finished = done && done();  // outside mutex_: it may read this clock
    guard.lock();
    if (finished) return false;
    const bool past_limit = std::chrono::steady_clock::now() >= give_up;
    if (settled(past_limit, limit)) break;
    if (past_limit && waiters_.empty()) return false;  // a thread between a wake-up and its wait still counts
    // Woken as a thread blocks or leaves; the millisecond is for `done` and for threads that end.
    waiters_changed_.wait_for(guard, std::chrono::milliseconds(1));
  }
  SteadyTime target = deadline_after(now_, most);
  for (const Waiter* w : waiters_) target = std::min(target, w->deadline);
  advance_locked(guard, target - now_);
  return true;
}

bool ManualClock::settled(bool past_limit, std::chrono::milliseconds limit) {
  if (blocked_ == 0 || blocked_ != waiters_.size()) return false;
  // The thread that steps does not wait for itself; a thread that has ended never comes back.
  const std::shared_ptr<const ThreadMark> stepper = this_thread_mark();
  std::erase_if(away_, [&](const auto& thread) { return thread == stepper || thread->ended.load(); });
  if (away_.empty()) return true;
  if (!past_limit) return false;
  log_line("manual clock", std::to_string(away_.size()) +
                               " thread(s) that left a wait on it neither waited again nor ended in " +
                               std::to_string(limit.count()) + " ms; stepping on without them");
  away_.clear();
  return true;
}

void ManualClock::set_wall(WallTime t) {
  std::lock_guard guard(mutex_);
  wall_ = t;
}

std::size_t ManualClock::waiters() const {
  std::lock_guard guard(mutex_);
  return blocked_;
}

void ManualClock::await_waiters(std::size_t n) const {
  std::unique_lock guard(mutex_);
  waiters_changed_.wait(guard, [&] { return blocked_ >= n; });
}

void ManualClock::set_blocked(Waiter& w, bool blocked) {
  if (w.blocked == blocked) return;
  w.blocked = blocked;
  if (blocked) {
    ++blocked_;
    waiters_changed_.notify_all();
  } else {
    --blocked_;
  }
}

}  // namespace tavro::base
