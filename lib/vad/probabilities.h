// The speech probabilities of the last 500 frames (16 s) and the pauses in them. A pause is a maximal run of
// stored frames whose probability is below the low threshold; entry i of the ring covers the samples
// [first_frame_sample + 512·i, first_frame_sample + 512·(i + 1)).
//
//   ring.push(p);
//   if (auto middle = ring.longest_pause(from, to, threshold - 0.15f)) cut_at(*middle);
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace tavro::vad {

inline constexpr std::size_t kProbabilityFrames = 500;
inline constexpr std::uint64_t kMinPauseSamples = 1024;

class ProbabilityRing {
 public:
  // push: appends one frame's probability; with 500 stored, the oldest goes and first_frame_sample moves on by
  // 512.
  void push(float probability);
  // clear: no probabilities, first_frame_sample 0.
  void clear();

  const std::deque<float>& values() const { return values_; }
  std::uint64_t first_frame_sample() const { return first_frame_sample_; }

  // longest_pause: the middle (begin + (end − begin) / 2) of the longest pause of at least 1024 samples that
  // begins before `to` and ends after `from`; a pause still running at the newest frame counts. On equal lengths
  // the older pause wins. nullopt when there is none.
  std::optional<std::uint64_t> longest_pause(std::uint64_t from, std::uint64_t to, float low) const;

  // pause_in_range: the middle of the newest pause of at least max(least, 1024) samples lying wholly inside
  // [from, to]; only pauses ended by a frame at or above `low` count (one still running at the newest frame is
  // ignored). nullopt when there is none.
  std::optional<std::uint64_t> pause_in_range(std::uint64_t from, std::uint64_t to, std::uint64_t least,
                                              float low) const;

 private:
  std::deque<float> values_;
  std::uint64_t first_frame_sample_ = 0;
};

}  // namespace tavro::vad
