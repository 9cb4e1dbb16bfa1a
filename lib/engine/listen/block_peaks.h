// The peaks of the session's recent audio blocks: the loop records each block's peak under the position where
// the block ends, and before it recognizes a stretch it asks whether the blocks over the stretch were silent or
// held sound. The record keeps the newest 625 blocks (20 s of 512-sample blocks, more than the longest
// utterance); a position that does not move forward (a detector or input started again) empties it first.
//
//   BlockPeaks peaks;
//   record_block_peak(peaks, detector.current_sample(), chunk);
//   if (span_has_mark(peaks, segment.start, segment.start + segment.samples.size())) return;  // silent
//
// Lives on the listening thread; no locks. Never holds more than kBlockPeaksKept entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>

namespace tavro::engine {

inline constexpr std::size_t kBlockPeaksKept = 625;
inline constexpr std::uint64_t kPeakBlockSamples = 512;  // the length a recorded block is taken to have
inline constexpr float kSilencePeak = 0.001f;            // a peak below this is silence

// BlockPeak: one recorded block: the sample position where it ends and its largest absolute sample.
struct BlockPeak {
  std::uint64_t end = 0;
  float peak = 0.0f;

  friend bool operator==(const BlockPeak&, const BlockPeak&) = default;
};

// BlockPeaks: the recorded blocks, oldest first, at most kBlockPeaksKept.
using BlockPeaks = std::deque<BlockPeak>;

// record_block_peak: appends the block ending at `end` with its peak (samples that are not finite are left out;
// 0 for an empty block), after emptying the record when its newest end is not below `end`; drops the oldest
// beyond kBlockPeaksKept. Returns how many entries the record now holds.
std::size_t record_block_peak(BlockPeaks& peaks, std::uint64_t end, std::span<const float> samples);

// A recorded block overlaps the span [start, end) when it ends after `start` and begins (its end less 512,
// at least 0) before `end`: a block that begins exactly where the span ends is not in it.

// span_has_mark: whether the span is silent: at least one recorded block overlaps it and every overlapping
// block's peak is below kSilencePeak. A span no recorded block overlaps is not.
bool span_has_mark(const BlockPeaks& peaks, std::uint64_t start, std::uint64_t end);

}  // namespace tavro::engine
