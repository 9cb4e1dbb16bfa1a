/*
 * Checks the peak record from both sides: what record_block_peak keeps, and how span_has_mark
 * judges a stretch from it. The span cases build their records through record_block_peak too, so a
 * change in how it stores ends or peaks shows up in both groups.
 */
#include "engine/listen/block_peaks.h"

#include <limits>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

using ::testing::ElementsAre;

// The length matches kPeakBlockSamples, so blocks recorded at steps of 512 lie end to end without
// gaps.
std::vector<float> block_at(float level) { return std::vector<float>(512, level); }

TEST(RecordBlockPeak, APositionThatDoesNotMoveForwardEmptiesTheRecordFirst) {
  BlockPeaks peaks;
  EXPECT_EQ(record_block_peak(peaks, 512, block_at(0.1f)), 1u);
  EXPECT_EQ(record_block_peak(peaks, 1024, block_at(0.2f)), 2u);
  EXPECT_EQ(record_block_peak(peaks, 1536, block_at(0.3f)), 3u);
  // 1024 is below the newest end, 1536, so all three entries go and only the new one is counted.
  EXPECT_EQ(record_block_peak(peaks, 1024, block_at(0.4f)), 1u);
  EXPECT_THAT(peaks, ElementsAre(BlockPeak{.end = 1024, .peak = 0.4f}));
  EXPECT_EQ(record_block_peak(peaks, 1024, block_at(0.5f)), 1u) << "the same position again";
  EXPECT_THAT(peaks, ElementsAre(BlockPeak{.end = 1024, .peak = 0.5f}));
}

TEST(RecordBlockPeak, KeepsTheNewest625) {
  BlockPeaks peaks;
  std::size_t held = 0;
  for (std::uint64_t i = 1; i <= 700; ++i) held = record_block_peak(peaks, i * 512, block_at(0.1f));
  EXPECT_EQ(held, 625u);
  ASSERT_EQ(peaks.size(), 625u);
  // Of 700 blocks the oldest 75 were dropped, which leaves the 76th in front.
  EXPECT_EQ(peaks.front().end, 76u * 512);
  EXPECT_EQ(peaks.back().end, 700u * 512);
}

TEST(RecordBlockPeak, ThePeakIsTheLargestMagnitudeOfTheFiniteSamples) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::vector<float> samples;
    float peak;
  };
  // NaN is tried first and last because every ordering comparison with it is false, so a maximum
  // that let it in could depend on the order of the samples.
  const Case cases[] = {
      {"a negative sample", {0.1f, -0.7f, 0.3f}, 0.7f},
      {"not-a-number first", {nan, 0.2f}, 0.2f},
      {"not-a-number last", {0.2f, nan}, 0.2f},
      {"infinities", {-inf, 0.05f, inf}, 0.05f},
      {"nothing finite", {nan, inf}, 0.0f},
      {"an empty block", {}, 0.0f},
  };
  for (const Case& c : cases) {
    BlockPeaks peaks;
    (void)record_block_peak(peaks, 512, c.samples);
    EXPECT_EQ(peaks.back().peak, c.peak) << c.name;
  }
}

// Blocks ending at 512, 1024, 1536 and 2048 (so covering [0, 2048)), with the peaks given.
BlockPeaks four_blocks(float a, float b, float c, float d) {
  BlockPeaks peaks;
  // The increment comes before the multiplication, so the first block ends at 512 and not at 0.
  for (std::uint64_t i = 0; const float level : {a, b, c, d}) {
    (void)record_block_peak(peaks, ++i * 512, block_at(level));
  }
  return peaks;
}

TEST(SpanHasMark, ASpanIsSilentWhenTheBlocksOverItAreAllBelowTheSilenceLevel) {
  struct Case {
    const char* name;
    BlockPeaks peaks;
    std::uint64_t start;
    std::uint64_t end;
    bool silent;
  };
  // The last case, [1000, 1100), touches the blocks [512, 1024) and [1024, 1536). The first peaks
  // at 0.5, and a partly covered block counts in full, so the span is not silent.
  const Case cases[] = {
      {"all quiet", four_blocks(0.0005f, 0.0005f, 0.0005f, 0.0005f), 0, 2048, true},
      {"one block at the level", four_blocks(0.0005f, 0.0005f, 0.001f, 0.0005f), 0, 2048, false},
      {"no block over it", four_blocks(0.0005f, 0.0005f, 0.0005f, 0.0005f), 4096, 8192, false},
      {"nothing recorded", BlockPeaks{}, 0, 2048, false},
      // [0, 1024) ends where the loud third block begins, so that block is not in it.
      {"ends where a block begins", four_blocks(0.0005f, 0.0005f, 0.5f, 0.5f), 0, 1024, true},
      // [1024, 2048) starts where the quiet second block ends, so that block is not in it either.
      {"starts where a block ends", four_blocks(0.5f, 0.0005f, 0.0005f, 0.0005f), 1024, 2048, true},
      {"a block reaching into it", four_blocks(0.0005f, 0.5f, 0.0005f, 0.0005f), 1000, 1100, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(span_has_mark(c.peaks, c.start, c.end), c.silent) << c.name;
  }
}

TEST(SpanHasMark, AnEarlyBlockStartsAtZero) {
  BlockPeaks peaks;
  (void)record_block_peak(peaks, 100, std::vector<float>(100, 0.0f));  // the first short block of a stream
  // The block ends at 100, less than 512, so its start is held at 0 and it overlaps [0, 50).
  EXPECT_TRUE(span_has_mark(peaks, 0, 50));
  // The block ends exactly where this span starts, so nothing covers the span and it is not called
  // silent, although the recorded peak is 0.
  EXPECT_FALSE(span_has_mark(peaks, 100, 200));
}

}  // namespace
}  // namespace tavro::engine
