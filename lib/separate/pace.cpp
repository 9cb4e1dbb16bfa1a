/*
 * Sums block times into windows and judges each full one, keeping the running state in the
 * caller's tracker.
 */
#include "separate/pace.h"

namespace tavro::separate {

bool separation_keeps_up(PaceTracker& pace, std::chrono::nanoseconds audio, std::chrono::nanoseconds compute) {
  pace.audio += audio;
  pace.compute += compute;
  // Between windows the last verdict stands.
  if (pace.audio < kPaceWindow) return pace.slow_windows < kSlowWindows;
  const double audio_s = std::chrono::duration<double>(pace.audio).count();
  const double compute_s = std::chrono::duration<double>(pace.compute).count();
  if (compute_s / audio_s > kSlowRatio) {
    // Stops at kSlowWindows, so a long slow stretch cannot overflow the count.
    if (pace.slow_windows < kSlowWindows) ++pace.slow_windows;
  } else {
    pace.slow_windows = 0;
  }
  pace.audio = std::chrono::nanoseconds{0};
  pace.compute = std::chrono::nanoseconds{0};
  return pace.slow_windows < kSlowWindows;
}

}  // namespace tavro::separate
