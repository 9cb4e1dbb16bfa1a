// Voice overlap analysis: signs of a second, simultaneous voice in a stretch of 16 kHz speech. Window by window
// the dominant voice's pitch period is estimated, that voice is cancelled with a comb filter, and what remains is
// tested for a periodicity of its own whose pitch is not a multiple of the first. Plain computations; none fails.
//
//   auto counts = tavro::vad::overlap_counts(samples);
//   bool overlapped = counts.overlapped >= 5 && counts.overlapped * 100 >= counts.counted * 3;
//   if (overlapped) {
//     auto tracks = tavro::vad::periodicity_tracks(samples);   // recognize tracks.periodic and tracks.residual
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tavro::vad {

inline constexpr std::size_t kOverlapWindow = 486;  // 60.75 ms at 8 kHz
inline constexpr std::size_t kOverlapStep = 160;    // 20 ms at 8 kHz

struct OverlapCounts {
  std::uint64_t counted = 0;     // windows with energy above 0.001 × the largest window energy
  std::uint64_t overlapped = 0;  // those of them that show a second voice
  friend bool operator==(const OverlapCounts&, const OverlapCounts&) = default;
};

struct PitchLag {
  std::size_t lag = 0;
  float aperiodicity = 0.0f;  // the normalised difference at the lag; infinity when no lag qualified
};

struct SecondVoice {
  float energy = 0.0f;
  bool second_voice = false;
};

struct PeriodicityTracks {
  std::vector<float> periodic;  // the dominant periodic voice (and everything in unvoiced frames)
  std::vector<float> residual;  // the rest: a second voice and noise
};

// halve_rate: the 8 kHz signal y[i] = (x[2i−2] + 4x[2i−1] + 6x[2i] + 4x[2i+1] + x[2i+2]) / 16, i < n/2, with samples
// outside the input taken as 0.
std::vector<float> halve_rate(std::span<const float> x);

// pitch_lag: over s at 8 kHz (at least 371 samples), the lag in [20, 115] with the smallest normalised squared
// difference over 256 samples (first on ties); 20 and infinity when none qualifies.
PitchLag pitch_lag(std::span<const float> s);

// second_voice_test: one window of 486 samples at 8 kHz: its energy (mean square of the first 371 samples) and
// whether, with the dominant voice cancelled, a periodic residual with an unrelated pitch remains. Energy 0 and no
// second voice for a silent window.
SecondVoice second_voice_test(std::span<const float> w);

// overlap_counts: over samples at 16 kHz: the windows (every 20 ms) with enough energy, and how many of them show a
// second voice. (0, 0) for fewer than 972 samples or silence.
OverlapCounts overlap_counts(std::span<const float> samples);

// periodicity_tracks: splits 16 kHz samples into two tracks of the same length with periodic + residual = x:
// in voiced 40 ms frames (pitch lag 40 to 230 with aperiodicity below 0.35) periodic holds the mean of the samples
// one period before and after; unvoiced frames go wholly to periodic. Empty input gives empty tracks.
PeriodicityTracks periodicity_tracks(std::span<const float> x);

}  // namespace tavro::vad
