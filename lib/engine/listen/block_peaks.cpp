/*
 * Keeps a rolling list of block peaks and answers from it whether a stretch of audio was silent.
 * Recording keeps the end positions strictly rising, since an end that fails to advance starts the
 * list afresh.
 */
#include "engine/listen/block_peaks.h"

#include <algorithm>
#include <cmath>

namespace tavro::engine {
namespace {

bool overlaps(const BlockPeak& block, std::uint64_t start, std::uint64_t end) {
  // Positions are unsigned, so without the check a block ending at 100 would wrap to a huge start
  // and overlap nothing.
  const std::uint64_t begins = block.end >= kPeakBlockSamples ? block.end - kPeakBlockSamples : 0;
  return block.end > start && begins < end;
}

}  // namespace

std::size_t record_block_peak(BlockPeaks& peaks, std::uint64_t end, std::span<const float> samples) {
  if (!peaks.empty() && peaks.back().end >= end) peaks.clear();
  float peak = 0.0f;
  for (const float sample : samples) {
    if (std::isfinite(sample)) peak = std::max(peak, std::fabs(sample));
  }
  peaks.push_back(BlockPeak{.end = end, .peak = peak});
  while (peaks.size() > kBlockPeaksKept) peaks.pop_front();
  return peaks.size();
}

bool span_has_mark(const BlockPeaks& peaks, std::uint64_t start, std::uint64_t end) {
  bool covered = false;
  for (const BlockPeak& block : peaks) {
    if (!overlaps(block, start, end)) continue;
    if (block.peak >= kSilencePeak) return false;
    covered = true;
  }
  return covered;
}

}  // namespace tavro::engine
