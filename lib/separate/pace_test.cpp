/*
 * Feeds sequences of blocks to a tracker and checks the answer after each block, then the count of
 * slow windows left at the end. The cases cover unfinished windows, the exact threshold and
 * recovery after separation was judged too slow.
 */
#include "separate/pace.h"

#include <vector>

#include <gtest/gtest.h>

namespace tavro::separate {
namespace {

using std::chrono::milliseconds;

struct Block {
  milliseconds audio;
  milliseconds compute;
  bool keeps_up;  // the answer after this block
};

struct PaceCase {
  const char* name;
  std::vector<Block> blocks;
  std::uint32_t slow_windows;  // at the end
};

class Pace : public ::testing::TestWithParam<PaceCase> {};

TEST_P(Pace, TwoSlowWindowsInARowStopSeparation) {
  // One tracker serves the whole case, since an answer depends on the blocks before it.
  PaceTracker pace;
  for (std::size_t i = 0; i < GetParam().blocks.size(); ++i) {
    const Block& block = GetParam().blocks[i];
    // A wrong answer does not end the case, so the output shows each block that differs.
    EXPECT_EQ(separation_keeps_up(pace, block.audio, block.compute), block.keeps_up) << "block " << i;
  }
  EXPECT_EQ(pace.slow_windows, GetParam().slow_windows);
}

// In TwoSlowWindows the first window has 3 / 5 = 0.6 and raises the count to 1; the next block
// holds only 2.5 s, so the answer stays true until the last block completes the window and the
// count reaches 2. In HalfIsNotSlow the ratios are 0.5, 0.5002 and 0.52, so only the last two
// count. In StopsUntilAFastWindow the 1 s block leaves a window open and the answer false; the 4 s
// block completes it with a ratio of 0, which clears the count.
INSTANTIATE_TEST_SUITE_P(Windows, Pace,
                         ::testing::Values(
                             // 4.9 s of very slow blocks is not a window yet.
                             PaceCase{"Below5s",
                                      {{milliseconds(2450), milliseconds(9000), true},
                                       {milliseconds(2450), milliseconds(9000), true}},
                                      0},
                             PaceCase{"OneSlowWindow", {{milliseconds(5000), milliseconds(3000), true}}, 1},
                             PaceCase{"TwoSlowWindows",
                                      {{milliseconds(5000), milliseconds(3000), true},
                                       {milliseconds(2500), milliseconds(1500), true},
                                       {milliseconds(2500), milliseconds(1500), false}},
                                      2},
                             PaceCase{"AFastWindowBetween",
                                      {{milliseconds(5000), milliseconds(3000), true},
                                       {milliseconds(5000), milliseconds(2500), true},
                                       {milliseconds(5000), milliseconds(3000), true}},
                                      1},
                             // Exactly half is not slow; the times start again after every window.
                             PaceCase{"HalfIsNotSlow",
                                      {{milliseconds(6000), milliseconds(3000), true},
                                       {milliseconds(5000), milliseconds(2501), true},
                                       {milliseconds(5000), milliseconds(2600), false}},
                                      2},
                             PaceCase{"StopsUntilAFastWindow",
                                      {{milliseconds(5000), milliseconds(4000), true},
                                       {milliseconds(5000), milliseconds(4000), false},
                                       {milliseconds(5000), milliseconds(4000), false},
                                       {milliseconds(1000), milliseconds(0), false},
                                       {milliseconds(4000), milliseconds(0), true}},
                                      0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro::separate
