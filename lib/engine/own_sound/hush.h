// The hush gate: lets the application silence recognition while the program itself speaks (read-aloud, own
// voice). While a hush is open, and for 400 ms after the last one ends, the session loop's audio is replaced
// by silence. Shared between the application's threads, which open and end hushes, and the session loop.
//
//   auto hush = std::make_shared<Hush>();
//   {
//     HushGuard guard = hush_begin(hush, clock);   // the program starts speaking
//     speak();
//   }                                              // ended: quiet for 400 ms more
//   hush_apply(*hush, batch, clock);              // the loop: zeroes the batch while hushed
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "base/clock.h"

namespace tavro::engine {

inline constexpr std::chrono::milliseconds kHushTail{400};

struct Hush {
  std::mutex mutex;
  std::uint64_t count = 0;                      // hushes open now
  std::optional<base::SteadyTime> quiet_until;  // hushed until then
};

// HushGuard: one open hush; ending it (hush_end, or dropping the guard) closes it. Movable.
class HushGuard {
 public:
  HushGuard(std::shared_ptr<Hush> hush, base::Clock& clock) : hush_(std::move(hush)), clock_(&clock) {}
  HushGuard(HushGuard&& other) noexcept : hush_(std::move(other.hush_)), clock_(other.clock_) {}
  HushGuard& operator=(HushGuard&& other) noexcept;
  HushGuard(const HushGuard&) = delete;
  HushGuard& operator=(const HushGuard&) = delete;
  ~HushGuard();

  std::chrono::milliseconds tail() const { return kHushTail; }

 private:
  friend void hush_end(HushGuard& guard);
  std::shared_ptr<Hush> hush_;
  base::Clock* clock_;
};

// hush_begin: opens a hush (count + 1) and returns its guard.
HushGuard hush_begin(std::shared_ptr<Hush> hush, base::Clock& clock);

// hush_end: ends the guard's hush: count − 1 (not below 0), and quiet until at least now + 400 ms. A guard
// ended before does nothing.
void hush_end(HushGuard& guard);

// hush_apply: whether recognition is hushed now (a hush open, or its tail not run out); when it is, every
// sample of every block is set to 0. The lock is held only to read the two fields.
bool hush_apply(Hush& hush, std::span<std::vector<float>> blocks, base::Clock& clock);

}  // namespace tavro::engine
