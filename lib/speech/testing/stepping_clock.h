// For tests: a clock that moves by a fixed step at every reading, one step for the Korean voice's decoder thread
// and another for every other thread, so frame and decoder timings come out exact whatever the interleaving.
//
//   SteppingClock clock(std::chrono::milliseconds(50), std::chrono::seconds(2));
//   korean_speak(set, text, sink, clock);   // 0.05 s per frame, 2 s per decoder run
#pragma once

#include <chrono>
#include <mutex>

#include "base/clock.h"
#include "base/thread.h"
#include "speech/korean/decoder.h"

namespace tavro::speech::testing {

class SteppingClock final : public base::Clock {
 public:
  SteppingClock(base::Duration step, base::Duration decoder_step) : step_(step), decoder_step_(decoder_step) {}

  base::SteadyTime now() const override {
    const bool decoder = base::current_thread_name() == kKoreanDecoderThread;
    std::lock_guard lock(mutex_);
    base::SteadyTime& at = decoder ? decoder_at_ : at_;
    at += decoder ? decoder_step_ : step_;
    return at;
  }
  base::WallTime wall_now() const override { return {}; }
  void sleep_until(base::SteadyTime) override {}
  bool wait_until(std::unique_lock<std::mutex>&, std::condition_variable&, base::SteadyTime,
                  const std::function<bool()>& pred) override {
    return pred();
  }

 private:
  const base::Duration step_;
  const base::Duration decoder_step_;
  mutable std::mutex mutex_;
  mutable base::SteadyTime at_{};
  mutable base::SteadyTime decoder_at_{};
};

}  // namespace tavro::speech::testing
