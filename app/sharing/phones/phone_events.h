// PhoneEvents: the phones server's queue of numbered engine events, which phones and joined computers follow
// by long polls. The room feed appends (phones_room_apply, "sharing/phones/phones_feed.h"), the events route
// waits for an event past its cursor and reads the kept ones, and the server's stop empties the queue and
// wakes every waiter.
//
//   queue.push(copy);                                                 // the feed: numbered, waiters woken
//   queue.wait_past(after, arrival + 1500ms, clock, server.open);     // the route's long poll
//   queue.read([&](const PhoneEventList& kept, std::uint64_t last) noexcept { ... });
//
// Numbers start at 1 and are never given twice while the server runs; the stop sets the count back to 0. Any
// thread; the queue's lock is taken after the room's and never together with another of the server's locks.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/clock.h"

namespace tavro::app::sharing {

// The most events kept: a 257th drops the oldest.
inline constexpr std::size_t kPhoneEventsKept = 256;

// PhoneEvent: one queued event and its number.
struct PhoneEvent {
  std::uint64_t number = 0;
  nlohmann::json payload;
};

using PhoneEventList = std::deque<PhoneEvent>;  // oldest first

class PhoneEvents {
 public:
  // push: appends `payload` under the next number, drops the oldest beyond kPhoneEventsKept and wakes every
  // waiter. Answers the number given.
  std::uint64_t push(nlohmann::json payload);

  // clear: the stop's step: every event dropped and the count set back to 0 under the lock; then, with the
  // lock let go, every waiter woken.
  void clear();

  // wait_past: blocks while the last number given equals `after` and `open` holds, until `deadline` on
  // `clock`; answers the last number given (`after` when the wait ran out). Woken by push and clear.
  std::uint64_t wait_past(std::uint64_t after, base::SteadyTime deadline, base::Clock& clock,
                          const std::atomic<bool>& open);

  // read: runs `look` on the kept events and the last number given, under the lock (`look` must not throw
  // nor take another lock).
  template <class F>
  requires std::is_nothrow_invocable_v<F, const PhoneEventList&, std::uint64_t>
  decltype(auto) read(F&& look) const {
    std::lock_guard lock(mutex_);
    return std::forward<F>(look)(events_, last_);
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable added_;
  PhoneEventList events_;
  std::uint64_t last_ = 0;
};

}  // namespace tavro::app::sharing
