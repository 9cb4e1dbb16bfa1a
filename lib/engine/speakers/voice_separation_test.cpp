#include "engine/speakers/voice_separation.h"

#include <cmath>
#include <filesystem>
#include <mutex>

#include <gtest/gtest.h>

#include "engine/testing/slow_clock.h"
#include "test_paths.h"

namespace tavro::engine {
namespace {

Blocks blocks_of(std::size_t count, std::size_t length = 512) {
  Blocks out;
  for (std::size_t b = 0; b < count; ++b) {
    std::vector<float> block(length);
    for (std::size_t i = 0; i < length; ++i) block[i] = 0.3f * std::sin(0.05f * static_cast<float>(b * length + i));
    out.push_back(std::move(block));
  }
  return out;
}

std::size_t samples_in(const Blocks& blocks) {
  std::size_t n = 0;
  for (const auto& b : blocks) n += b.size();
  return n;
}

TEST(OutputBlocks, WholeBlocksGoOutAndTheRestWaits) {
  VoiceSeparation voices;
  voices.output.assign(1000, 0.5f);
  Blocks out = output_blocks(voices, 512);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].size(), 512u);
  EXPECT_EQ(voices.output.size(), 488u);
  Blocks flushed = separation_flush(voices, 512);
  ASSERT_EQ(flushed.size(), 1u) << "the rest, padded";
  EXPECT_EQ(flushed[0].size(), 512u);
  EXPECT_EQ(flushed[0][487], 0.5f);
  EXPECT_EQ(flushed[0][488], 0.0f);
  EXPECT_TRUE(voices.output.empty());
}

TEST(SeparateBlocks, WithoutSeparationTheBatchPassesThroughAndAnEmptyFirstBlockIsNoLength) {
  VoiceSeparation voices;
  Blocks batch = blocks_of(2, 256);
  batch.insert(batch.begin(), std::vector<float>{});
  voices.output.assign(300, 0.25f);  // left from an earlier batch
  SeparationResult result = separate_blocks(voices, batch, true);
  ASSERT_EQ(result.blocks.size(), 5u) << "the flushed blocks, then the batch as it came";
  EXPECT_EQ(result.blocks[0], std::vector<float>(256, 0.25f)) << "the length of the first block that has samples";
  ASSERT_EQ(result.blocks[1].size(), 256u);
  EXPECT_EQ(result.blocks[1][43], 0.25f);
  EXPECT_EQ(result.blocks[1][44], 0.0f) << "the rest padded with zeros";
  EXPECT_EQ(Blocks(result.blocks.begin() + 2, result.blocks.end()), batch);
  EXPECT_TRUE(result.altered);
  EXPECT_FALSE(result.notice);

  SeparationResult plain = separate_blocks(voices, batch, true);
  EXPECT_EQ(plain.blocks, batch);
  EXPECT_FALSE(plain.altered);
}

TEST(SeparateBlocks, ALoadErrorGivesUpOnceAndNoBlockIsLost) {
  int loads = 0;
  VoiceSeparation voices{.loader = [&]() -> Result<separate::VoiceSeparator> {
    ++loads;
    return fail(ErrorKind::NotFound, "no separation model");
  }};
  const Blocks batch = blocks_of(3);
  SeparationResult result = separate_blocks(voices, batch, true);
  EXPECT_EQ(result.blocks, batch);
  ASSERT_TRUE(result.notice);
  EXPECT_EQ(*result.notice, (Notice::SeparationOff{.slow = false, .error = "no separation model"}));
  EXPECT_TRUE(voices.failed);
  SeparationResult next = separate_blocks(voices, batch, true);
  EXPECT_EQ(next.blocks, batch);
  EXPECT_FALSE(next.notice) << "one notice";
  EXPECT_EQ(loads, 1);
}

#ifdef TAVRO_SEPARATION_FIXTURES

std::function<Result<separate::VoiceSeparator>()> fixture(const char* model) {
  return [model]() -> Result<separate::VoiceSeparator> {
    auto loaded = separate::separator_new(std::filesystem::path(TAVRO_SEPARATION_FIXTURES) / model);
    if (!loaded) return std::unexpected(separate::to_error(loaded.error()));
    return std::move(*loaded);
  };
}

// A clock on which every reading is a second after the one before: each step seems to take a second.
using engine::testing::SlowClock;

TEST(SeparateBlocks, SeparatedAudioComesOutInBlocksAndTheFlushGivesBackEverySample) {
  base::ManualClock clock;
  VoiceSeparation voices{.loader = fixture("third"), .clock = &clock};
  std::size_t out = 0;
  for (int turn = 0; turn < 4; ++turn) {
    SeparationResult result = separate_blocks(voices, blocks_of(8), true);
    EXPECT_TRUE(result.altered);
    EXPECT_FALSE(result.notice);
    for (const auto& block : result.blocks) EXPECT_EQ(block.size(), 512u);
    out += samples_in(result.blocks);
  }
  EXPECT_LT(out, 4u * 8 * 512) << "the separation's look-ahead holds some back";
  SeparationResult off = separate_blocks(voices, blocks_of(2), false);  // switched off: flushed, then passed
  out += samples_in(off.blocks) - 2 * 512;
  EXPECT_EQ(out, 4u * 8 * 512) << "every separated sample came out";
  ASSERT_TRUE(voices.separator) << "switching off keeps the separator";
  SeparationResult again = separate_blocks(voices, blocks_of(8), true);
  EXPECT_TRUE(again.altered);
}

// With masks that keep everything, every sample comes out as its own input plus a fifth of it, also what the
// flush drains at the end.
TEST(SeparateBlocks, EachSampleIsMixedWithItsOwnInputThroughTheFlush) {
  base::ManualClock clock;
  VoiceSeparation voices{.loader = fixture("third"), .clock = &clock};
  const Blocks input = blocks_of(40);
  std::vector<float> in;
  std::vector<float> out;
  const auto keep = [&out](const Blocks& blocks) {
    for (const auto& block : blocks) out.insert(out.end(), block.begin(), block.end());
  };
  for (std::size_t at = 0; at < input.size(); at += 8) {
    const Blocks batch(input.begin() + static_cast<std::ptrdiff_t>(at),
                       input.begin() + static_cast<std::ptrdiff_t>(at + 8));
    for (const auto& block : batch) in.insert(in.end(), block.begin(), block.end());
    keep(separate_blocks(voices, batch, true).blocks);
  }
  EXPECT_LT(out.size(), in.size()) << "the look-ahead holds some back until the flush";
  keep(separate_blocks(voices, {}, false).blocks);
  ASSERT_GE(out.size(), in.size());
  for (std::size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out[i], 1.2f * in[i], 1.5e-4f) << i;
  for (std::size_t i = in.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << "padding " << i;
}

TEST(SeparateBlocks, AStepErrorPassesTheRestOfTheBatchOnWithOneNotice) {
  base::ManualClock clock;
  VoiceSeparation voices{.loader = fixture("short1"), .clock = &clock};
  const Blocks batch = blocks_of(5, 8000);
  SeparationResult result = separate_blocks(voices, batch, true);
  ASSERT_TRUE(result.notice);
  EXPECT_FALSE(result.notice->slow);
  EXPECT_NE(result.notice->error.find("separation model"), std::string::npos) << result.notice->error;
  // The failing block and the ones after it pass on as they came, after what was separated before it.
  std::size_t unchanged = 0;
  while (unchanged < std::min(result.blocks.size(), batch.size()) &&
         result.blocks[result.blocks.size() - 1 - unchanged] == batch[batch.size() - 1 - unchanged]) {
    ++unchanged;
  }
  ASSERT_GE(unchanged, 1u);
  for (std::size_t i = 0; i + unchanged < result.blocks.size(); ++i) EXPECT_EQ(result.blocks[i].size(), 8000u);
  EXPECT_TRUE(voices.failed);
  EXPECT_FALSE(voices.separator);
}

TEST(SeparateBlocks, ASlowStepOnTheLastBlockGivesUpWithoutLosingABlock) {
  SlowClock clock;  // half a second of audio per second of work
  VoiceSeparation voices{.loader = fixture("third"), .clock = &clock};
  std::optional<Notice::SeparationOff> notice;
  std::size_t in = 0;
  std::size_t out = 0;
  for (int turn = 0; turn < 40 && !notice; ++turn) {
    SeparationResult result = separate_blocks(voices, blocks_of(1, 8000), true);
    in += 8000;
    out += samples_in(result.blocks);
    notice = result.notice;
  }
  ASSERT_TRUE(notice);
  EXPECT_EQ(*notice, (Notice::SeparationOff{.slow = true, .error = "this device cannot keep up"}));
  EXPECT_GE(out, in) << "what was separated came out, the last block padded";
  EXPECT_TRUE(voices.failed);
  const Blocks next = blocks_of(2);
  EXPECT_EQ(separate_blocks(voices, next, true).blocks, next) << "the next batch passes through";
}

#endif

}  // namespace
}  // namespace tavro::engine
