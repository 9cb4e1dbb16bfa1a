// SlowClock: a clock that moves one second on every reading and never waits, so work measured by it looks
// slow however fast it runs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "base/clock.h"

namespace tavro::engine::testing {

class SlowClock final : public base::Clock {
 public:
  base::SteadyTime now() const override {
    std::lock_guard lock(mutex_);
    now_ += std::chrono::seconds(1);
    return now_;
  }
  base::WallTime wall_now() const override { return {}; }
  void sleep_until(base::SteadyTime) override {}
  bool wait_until(std::unique_lock<std::mutex>&, std::condition_variable&, base::SteadyTime,
                  const std::function<bool()>& pred) override {
    return pred();
  }

 private:
  mutable std::mutex mutex_;
  mutable base::SteadyTime now_{};
};

}  // namespace tavro::engine::testing
