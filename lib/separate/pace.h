// The pace check: whether separation keeps up with the audio on this device. The engine reports every block's
// audio duration and the time separating it took; after two consecutive 5-second windows in which separation
// took more than half the audio's own duration, it answers false and the engine switches separation off.
//
//   const auto began = clock.now();
//   auto step = separation_step(separator.stream, block, out);
//   if (!separation_keeps_up(separator.pace, block_duration, clock.now() - began)) separator.enabled = false;
#pragma once

#include <chrono>
#include <cstdint>

namespace tavro::separate {

inline constexpr std::chrono::seconds kPaceWindow{5};
inline constexpr double kSlowRatio = 0.5;  // compute time over audio time above which a window is slow
inline constexpr std::uint32_t kSlowWindows = 2;

struct PaceTracker {
  std::chrono::nanoseconds audio{0};
  std::chrono::nanoseconds compute{0};
  std::uint32_t slow_windows = 0;  // consecutive slow windows, counted up to 2
};

// separation_keeps_up: adds the block's audio duration and compute time; once the audio reaches 5 s the window
// is judged (slow when compute ÷ audio > 0.5: the count of consecutive slow windows grows, else it is 0) and
// both times start again from 0. Returns count < 2.
bool separation_keeps_up(PaceTracker& pace, std::chrono::nanoseconds audio, std::chrono::nanoseconds compute);

}  // namespace tavro::separate
