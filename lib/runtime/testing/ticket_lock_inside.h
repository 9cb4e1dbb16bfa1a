// For tests: a ticket lock's counters, read under its lock.
#pragma once

#include <cstdint>
#include <mutex>

#include "runtime/gpu_turns.h"

namespace tavro::runtime::testing {

struct TicketLockInside {
  // next_ticket: the tickets drawn so far.
  static std::uint64_t next_ticket(const TicketLock& lock) {
    std::lock_guard guard(lock.mutex_);
    return lock.next_ticket_;
  }
  // now_serving: the ticket being served (one past the last when every ticket is given back).
  static std::uint64_t now_serving(const TicketLock& lock) {
    std::lock_guard guard(lock.mutex_);
    return lock.now_serving_;
  }
};

}  // namespace tavro::runtime::testing
