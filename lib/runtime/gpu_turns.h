// Keeping GPU work orderly: model loads onto DirectML never overlap, and DirectML inferences run one at a time,
// first come first served. CPU and CUDA work takes neither.
//
//   {
//     auto load = tavro::runtime::gpu_load_lock(accelerator);   // held for the whole load
//     session = builder->build_from_file(path);
//   }
//   {
//     tavro::runtime::GpuTurn turn(accelerator);                 // given back when it goes, on every path
//     auto outputs = session->run(inputs);
//   }
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "runtime/accelerator.h"

namespace tavro::runtime {

// gpu_load_lock: for DirectMl or no accelerator, blocks until the process-wide DirectML load lock is free and
// returns it held; keep it for the whole of one model load. For Cpu and Cuda it returns at once with a lock that
// holds nothing (owns_lock() false).
[[nodiscard]] std::unique_lock<std::mutex> gpu_load_lock(const std::optional<Accelerator>& accelerator);

// take_gpu_turn: for DirectMl or no accelerator, draws a ticket and blocks until it is served, then returns true;
// the caller calls give_gpu_turn exactly once when its inference is over, also when it failed. For Cpu and Cuda
// it returns false at once. Prefer GpuTurn, which cannot forget to give.
[[nodiscard]] bool take_gpu_turn(const std::optional<Accelerator>& accelerator);

// give_gpu_turn: ends the turn being served and wakes the next ticket. A give with no turn taken does nothing
// (counting it would let the next taker wait forever).
void give_gpu_turn();

// GpuTurn: take_gpu_turn on construction, give_gpu_turn on destruction when a turn was taken. Movable.
class GpuTurn {
 public:
  explicit GpuTurn(const std::optional<Accelerator>& accelerator) : taken_(take_gpu_turn(accelerator)) {}
  GpuTurn(GpuTurn&& other) noexcept : taken_(other.taken_) { other.taken_ = false; }
  GpuTurn& operator=(GpuTurn&&) = delete;
  GpuTurn(const GpuTurn&) = delete;
  GpuTurn& operator=(const GpuTurn&) = delete;
  ~GpuTurn() {
    if (taken_) give_gpu_turn();
  }

  // taken: whether this holds a turn (false for Cpu and Cuda).
  bool taken() const { return taken_; }

 private:
  bool taken_;
};

namespace testing {
struct TicketLockInside;
}

// TicketLock: a fair lock, served strictly in the order tickets were drawn; the GPU turn is one of these.
class TicketLock {
 public:
  // take: draws a ticket and waits until it is served.
  void take();
  // give: serves the next ticket; does nothing when no ticket is out.
  void give();

 private:
  friend struct testing::TicketLockInside;
  mutable std::mutex mutex_;
  std::condition_variable served_;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t now_serving_ = 0;
};

// gpu_turns: the process-wide ticket lock behind take_gpu_turn / give_gpu_turn.
TicketLock& gpu_turns();

}  // namespace tavro::runtime
