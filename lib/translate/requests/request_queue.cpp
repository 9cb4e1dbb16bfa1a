/*
 * Grants the model to one request at a time and passes it directly from holder to waiter. A
 * request takes a free model at once or queues a ticket and sleeps; the release picks the next
 * ticket, marks it as handed and wakes the waiters, and the chosen one accepts. All of this state
 * is guarded by one mutex. The model stays busy during a handover, so a newcomer cannot slip in,
 * and requests wait only while it is busy.
 */
#include "translate/requests/request_queue.h"

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

namespace tavro::translate {

namespace {

void count_up(std::uint16_t& counter) {
  // Stays at 65,535 rather than wrapping to 0, which would read as nobody passed over.
  if (counter < std::numeric_limits<std::uint16_t>::max()) ++counter;
}

}  // namespace

QueueTurn::QueueTurn(QueueTurn&& other) noexcept
    : asked_at(other.asked_at),
      granted_at(other.granted_at),
      passed_over(other.passed_over),
      queue_(std::exchange(other.queue_, nullptr)) {}

QueueTurn& QueueTurn::operator=(QueueTurn&& other) noexcept {
  // Without this check, a self-move would give the model back while its request still runs.
  if (this != &other) {
    release();
    asked_at = other.asked_at;
    granted_at = other.granted_at;
    passed_over = other.passed_over;
    queue_ = std::exchange(other.queue_, nullptr);
  }
  return *this;
}

void QueueTurn::release() {
  // The pointer is cleared first, so a second call or the destructor does nothing. The times and
  // counters stay readable.
  if (RequestQueue* queue = std::exchange(queue_, nullptr)) queue->release();
}

RequestQueue::RequestQueue(base::Clock& clock) : clock_(clock) {}

void RequestQueue::take_locked(RequestKind kind, UserKind user) {
  busy_ = true;
  holder_kind_ = kind;
  holder_user_ = user;
}

std::uint64_t RequestQueue::push_locked(RequestKind kind, UserKind user) {
  Waiter waiter{++next_ticket_, kind, user, {}};
  // It waits behind the holder first.
  if (holder_user_) waiter.passed_over[passed_over_index(holder_kind_, *holder_user_ == user)] = 1;
  waiters_.push_back(waiter);
  return waiter.ticket;
}

PassedOver RequestQueue::accept_locked() {
  // busy_ stays true and the holder fields were set at the handover, so only the pending mark is
  // cleared.
  handed_ = false;
  return std::exchange(handed_counts_, PassedOver{});
}

void RequestQueue::release_locked() {
  if (waiters_.empty()) {
    holder_user_.reset();
    busy_ = false;
    return;
  }
  // Smallest first: of (Draft, Session, 1), (Plain, Application, 2) and (Plain, Session, 3),
  // ticket 3 wins.
  auto order = [](const Waiter& w) { return std::tuple(w.kind, w.user, w.ticket); };
  auto next = std::min_element(waiters_.begin(), waiters_.end(),
                               [&](const Waiter& a, const Waiter& b) { return order(a) < order(b); });
  // Copied because the erase invalidates `next`. Erasing before the loop below also keeps the
  // chosen request from counting itself.
  const Waiter chosen = *next;
  waiters_.erase(next);
  holder_kind_ = chosen.kind;
  holder_user_ = chosen.user;
  for (Waiter& waiter : waiters_)
    count_up(waiter.passed_over[passed_over_index(chosen.kind, waiter.user == chosen.user)]);
  handed_ = true;
  handed_ticket_ = chosen.ticket;
  handed_counts_ = chosen.passed_over;
  // All waiters share one condition and each checks its own ticket, so waking just one could wake
  // the wrong one.
  changed_.notify_all();
}

void RequestQueue::release() {
  std::lock_guard lock(mutex_);
  release_locked();
}

QueueTurn RequestQueue::take_turn(UserKind user) {
  const base::SteadyTime asked = clock_.now();
  std::unique_lock lock(mutex_);
  PassedOver counts{};
  if (!busy_) {
    take_locked(RequestKind::Plain, user);
  } else {
    const std::uint64_t ticket = push_locked(RequestKind::Plain, user);
    // The lock is held from queueing until the wait, and the ticket is checked before sleeping, so
    // a handover cannot be missed.
    changed_.wait(lock, [&] { return handed_to_locked(ticket); });
    counts = accept_locked();
  }
  const base::SteadyTime granted = clock_.now();
  return QueueTurn(this, asked, granted, counts);
}

std::optional<QueueTurn> RequestQueue::take_turn_or_give_up(RequestKind kind, UserKind user, const StopTest& stop) {
  const base::SteadyTime asked = clock_.now();
  auto stop_asked = [&] { return stop && stop(); };
  if (stop_asked()) return std::nullopt;
  std::unique_lock lock(mutex_);
  if (!busy_) {
    take_locked(kind, user);
    return QueueTurn(this, asked, clock_.now(), {});
  }
  const std::uint64_t ticket = push_locked(kind, user);
  for (;;) {
    // The stop test is the caller's: never ask it under the queue's lock.
    lock.unlock();
    const bool give_up = stop_asked();
    lock.lock();
    if (give_up) {
      // The model may have been handed over while the lock was dropped. It must be accepted and
      // passed on, or it would stay reserved for a ticket nobody waits for.
      if (handed_to_locked(ticket)) {
        accept_locked();
        release_locked();  // straight on to the next waiter
      } else {
        std::erase_if(waiters_, [&](const Waiter& w) { return w.ticket == ticket; });
      }
      return std::nullopt;
    }
    if (handed_to_locked(ticket)) break;
    // A handover ends the wait early; a timeout loops to ask the stop test again. Either way the
    // test is asked once more before the model is accepted.
    clock_.wait_until(lock, changed_, base::deadline_after(clock_.now(), kGiveUpPoll),
                      [&] { return handed_to_locked(ticket); });
  }
  const PassedOver counts = accept_locked();
  return QueueTurn(this, asked, clock_.now(), counts);
}

bool RequestQueue::has_waiters() const {
  std::lock_guard lock(mutex_);
  // A request that has been handed the model is already out of the list, even if its thread has
  // not woken yet.
  return !waiters_.empty();
}

std::size_t RequestQueue::waiting() const {
  std::lock_guard lock(mutex_);
  return waiters_.size();
}

bool RequestQueue::plain_waiting() const {
  std::lock_guard lock(mutex_);
  return std::any_of(waiters_.begin(), waiters_.end(), [](const Waiter& w) { return w.kind == RequestKind::Plain; });
}

bool RequestQueue::busy() const {
  std::lock_guard lock(mutex_);
  return busy_;
}

}  // namespace tavro::translate
