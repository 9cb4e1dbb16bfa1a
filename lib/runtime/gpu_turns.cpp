/*
 * Makes DirectML work wait its turn, with serialised() deciding who takes part. Loads share one
 * mutex and inferences share one TicketLock; neither waits for the other.
 */
#include "runtime/gpu_turns.h"

#include <variant>

namespace tavro::runtime {
namespace {

// DirectML serialises; absent means DirectML's own choice of adapter.
bool serialised(const std::optional<Accelerator>& accelerator) {
  return !accelerator || std::holds_alternative<DirectMl>(*accelerator);
}

std::mutex& load_mutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

std::unique_lock<std::mutex> gpu_load_lock(const std::optional<Accelerator>& accelerator) {
  // Deferred, so the mutex is not touched and nothing is released when the lock goes.
  if (!serialised(accelerator)) return std::unique_lock<std::mutex>(load_mutex(), std::defer_lock);
  return std::unique_lock<std::mutex>(load_mutex());
}

void TicketLock::take() {
  std::unique_lock lock(mutex_);
  const std::uint64_t mine = next_ticket_++;
  // The holder of ticket 2 sleeps until two gives have raised now_serving_ from 0 to 2.
  served_.wait(lock, [&] { return now_serving_ == mine; });
}

void TicketLock::give() {
  {
    std::lock_guard lock(mutex_);
    if (now_serving_ == next_ticket_) return;
    ++now_serving_;
  }
  // Wakes all waiters, because notify_one could pick one whose ticket is not next and leave the
  // right one asleep.
  served_.notify_all();
}

TicketLock& gpu_turns() {
  static TicketLock turns;
  return turns;
}

bool take_gpu_turn(const std::optional<Accelerator>& accelerator) {
  if (!serialised(accelerator)) return false;
  gpu_turns().take();
  return true;
}

void give_gpu_turn() { gpu_turns().give(); }

}  // namespace tavro::runtime
