// Time, behind an interface.
//
// Everything that reads the time, sleeps or waits with a deadline goes through a `Clock`, so that tests can
// hand in a `ManualClock` and decide exactly when time moves. Production code uses `system_clock()`.
//
//   void Heartbeat::run(tavro::base::Clock& clock) {
//     auto next = clock.now();
//     for (;;) { next += std::chrono::seconds(1); clock.sleep_until(next); beat(); }
//   }
//
//   // In a test: no sleeping, the test moves the time.
//   tavro::base::ManualClock clock;
//   std::thread worker([&] { heartbeat.run(clock); });
//   clock.await_waiters(1);                  // the worker is now asleep on the clock
//   clock.advance(std::chrono::seconds(1));  // and wakes up exactly once
//
//   // A test that only needs the code to run its course on the clock:
//   while (clock.step(std::chrono::milliseconds(10), [&] { return done.load(); })) {}
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tavro::base {

using SteadyTime = std::chrono::steady_clock::time_point;
using WallTime = std::chrono::system_clock::time_point;
using Duration = std::chrono::nanoseconds;

// Clock: the source of time. Implementations are thread-safe.
class Clock {
 public:
  virtual ~Clock() = default;

  // now: the monotonic time, for deadlines and intervals.
  virtual SteadyTime now() const = 0;
  // wall_now: the calendar time, for time stamps shown or stored.
  virtual WallTime wall_now() const = 0;

  // sleep_until: returns once now() >= deadline (at once if it already is).
  virtual void sleep_until(SteadyTime deadline) = 0;
  // sleep_for: sleep_until(now() + d).
  void sleep_for(Duration d);

  // wait_until: waits on cv (the caller holds lock, on the cv's mutex) until pred() holds or the deadline
  // passes on this clock; returns pred(), evaluated with the lock held. Spurious wake-ups are absorbed.
  // Whoever changes pred's state notifies cv as usual, while holding or after releasing the mutex.
  virtual bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, SteadyTime deadline,
                          const std::function<bool()>& pred) = 0;
  // wait_for: wait_until(lock, cv, now() + timeout, pred).
  bool wait_for(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Duration timeout,
                const std::function<bool()>& pred);
};

// deadline_after: now + d, saturating at SteadyTime::max() (Duration::max() means no deadline); a negative
// d gives now.
SteadyTime deadline_after(SteadyTime now, Duration d);

// seconds_f32: `d` in seconds as a 32-bit float, the whole seconds plus the nanoseconds / 1e9 (so a long span
// keeps its fraction); 0 when `d` is negative (an instant stamped by a clock that was set back since).
float seconds_f32(Duration d);

// wall_ms, wall_seconds: `clock`'s wall time in whole milliseconds or seconds since 1970-01-01 00:00:00 UTC,
// the fraction dropped; 0 when the clock reads earlier. What a stored or sent time stamp is written in.
std::uint64_t wall_ms(const Clock& clock);
std::uint64_t wall_seconds(const Clock& clock);

// system_clock: the real clock (std::chrono::steady_clock and system_clock); lives for the whole process.
Clock& system_clock();

// ManualClock: a clock for tests whose time moves only when advance() is called.
//
// A thread blocked in sleep_until / wait_until is woken by every advance() to look at the new time; it
// returns when its deadline has been reached, otherwise it blocks again. waiters() / await_waiters() let a
// test see that a thread has settled into such a wait, so that it never needs to sleep:
//
//   clock.await_waiters(1);   // the receiver is blocked in recv_for(10ms, clock)
//   clock.advance(9ms);
//   clock.await_waiters(1);   // it looked at the new time and blocked again: no timeout yet
//   clock.advance(1ms);       // now it times out
//
// The clock must outlive every wait on it, and advance() and step() must not be called while holding a mutex
// that a thread waits with on this clock (they lock each waiter's mutex to wake it).
class ManualClock final : public Clock {
 public:
  // How long step() waits, in real time, for the code to settle: far beyond what a busy machine needs.
  static constexpr std::chrono::milliseconds kSettleLimit{30'000};

  // ManualClock: starts at an arbitrary fixed steady point and at wall time 2026-01-01T00:00:00Z.
  ManualClock();
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  SteadyTime now() const override;
  WallTime wall_now() const override;
  void sleep_until(SteadyTime deadline) override;
  bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, SteadyTime deadline,
                  const std::function<bool()>& pred) override;

  // advance: moves steady and wall time forward by d (a negative d is ignored) and wakes every blocked
  // thread to look at the new time. When it returns, none of the threads it woke counts as blocked until
  // it has checked its deadline and predicate again.
  void advance(Duration d);
  // step: moves time the way the code would see it on a machine of any speed. It waits until the code has
  // settled: a thread is blocked on this clock, none is between a wake-up and its next wait, and every
  // thread that returned from a wait on it (for its deadline or its predicate) has waited again or ended, so
  // that what a thread does between two waits comes before time moves. Then it advances to the earliest
  // deadline of the blocked threads, by at most `most` (> 0). Returns false without moving time once `done`
  // holds (it is asked every millisecond or so while waiting), or when nothing is in a wait on the clock
  // after `limit` of real time. The calling thread is never waited for; a thread still away after `limit`
  // (waiting on something else, or idle in a pool) is logged and no longer waited for until it returns from
  // a wait again.
  bool step(Duration most, const std::function<bool()>& done = nullptr, std::chrono::milliseconds limit = kSettleLimit);
  // set_wall: sets the wall time; steady time does not move and nobody is woken.
  void set_wall(WallTime t);

  // waiters: the number of threads now blocked in sleep_until / wait_until of this clock.
  std::size_t waiters() const;
  // await_waiters: returns once at least n threads are blocked on this clock (may block forever).
  void await_waiters(std::size_t n) const;

 private:
  struct ThreadMark;  // one per thread that has waited on a manual clock; says when the thread has ended
  struct Waiter {
    std::mutex* mutex;  // the waiting thread's mutex, which guards `cv` and its predicate
    std::condition_variable* cv;
    SteadyTime deadline;
    std::shared_ptr<const ThreadMark> thread;
    bool blocked = false;    // settled in cv.wait after finding nothing to return for
    std::size_t pinned = 0;  // advance() calls still about to lock `mutex`: keep the waiter alive
  };

  static std::shared_ptr<const ThreadMark> this_thread_mark();
  void set_blocked(Waiter& w, bool blocked);  // requires mutex_
  // settled: whether step() may move time now; past `limit`, forgets the threads still away. Requires mutex_.
  bool settled(bool past_limit, std::chrono::milliseconds limit);
  // advance_locked: advance() with mutex_ held by `guard`, which it releases.
  void advance_locked(std::unique_lock<std::mutex>& guard, Duration d);

  mutable std::mutex mutex_;  // lock order: a waiter's mutex, then this one
  mutable std::condition_variable waiters_changed_;
  SteadyTime now_;
  WallTime wall_;
  std::vector<Waiter*> waiters_;
  std::size_t blocked_ = 0;
  std::vector<std::shared_ptr<const ThreadMark>> away_;  // the threads that left a wait and have not waited since
};

}  // namespace tavro::base
