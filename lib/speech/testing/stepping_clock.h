// For tests: a clock that moves by a fixed step at every reading, one step for the Korean voice's decoder thread
// and another for every other thread, so frame and decoder timings come out exact whatever the interleaving.
// It can also hold one reading of the generating thread (one a frame) until the decoder has finished its first
// run, so a test sees audio arrive while the line is still being generated.
//
//   SteppingClock clock(std::chrono::milliseconds(50), std::chrono::seconds(2));
//   korean_speak(set, text, sink, clock);   // 0.05 s per frame, 2 s per decoder run
//   clock.hold_reading(11);                 // frame 11 waits for the first decoded chunk
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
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
    std::unique_lock lock(mutex_);
    if (decoder) {
      decoder_readings_ += 1;
      decoded_.notify_all();
      return decoder_at_ += decoder_step_;
    }
    readings_ += 1;
    // The decoder's second reading ends its first run.
    if (readings_ == hold_at_) decoded_.wait(lock, [this] { return decoder_readings_ >= 2; });
    return at_ += step_;
  }

  // hold_reading: the n-th reading (from 1) of the threads other than the decoder waits for the decoder's first
  // run to end.
  void hold_reading(std::size_t n) {
    std::lock_guard lock(mutex_);
    hold_at_ = n;
  }
  // readings: how often the threads other than the decoder have read the clock.
  std::size_t readings() const {
    std::lock_guard lock(mutex_);
    return readings_;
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
  mutable std::condition_variable decoded_;
  mutable base::SteadyTime at_{};
  mutable base::SteadyTime decoder_at_{};
  mutable std::size_t readings_ = 0;
  mutable std::size_t decoder_readings_ = 0;
  std::size_t hold_at_ = 0;
};

}  // namespace tavro::speech::testing
