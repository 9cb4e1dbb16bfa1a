// The push and finish over the tiny mask models (tools/fixtures/separation_models.py) and stand-ins for a
// separator that fails or stops releasing samples.
#include "engine/speakers/separation_push.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "separate/model.h"
#include "test_paths.h"

namespace tavro::engine {
namespace {

#ifdef TAVRO_SEPARATION_FIXTURES

namespace sep = tavro::separate;

sep::SeparationStream stream_over(const char* model, sep::Layout layout = sep::kLayout) {
  auto session = sep::separation_model_load(std::filesystem::path(TAVRO_SEPARATION_FIXTURES) / model);
  EXPECT_TRUE(session) << (session ? "" : session.error().display());
  auto stream = sep::separation_stream_new(std::move(*session), layout);
  EXPECT_TRUE(stream) << (stream ? "" : stream.error().display());
  return std::move(*stream);
}

// A tone that starts at phase 0 with sample 0, so that released sample k can be compared directly
// with input sample k.
std::vector<float> push_tone(std::size_t count) {
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
  return samples;
}

void expect_starting_state(const sep::SeparationStream& stream) {
  EXPECT_EQ(stream.input, std::vector<float>(1486, 0.0f));
  EXPECT_EQ(stream.input_start, 0u);
  EXPECT_EQ(stream.samples_in, 0u);
  EXPECT_EQ(stream.samples_out, 0u);
  EXPECT_EQ(stream.frames_done, 0u);
  EXPECT_EQ(stream.frames_out, 0u);
  EXPECT_EQ(stream.out_start, 0u);
  EXPECT_TRUE(stream.frames.empty());
  for (const sep::Resolution& res : stream.resolutions) {
    EXPECT_TRUE(res.numerator.empty());
    EXPECT_TRUE(res.denominator.empty());
  }
}

// What the stand-in pushes of a flush saw: how many blocks, and how many samples the real stream released.
struct FlushCount {
  std::size_t blocks = 0;
  std::size_t released = 0;
};
FlushCount flush_count;

// counted_push: the stream's own push (not counted as pushed), counted.
sep::SeparateResult<void> counted_push(sep::SeparationStream& stream, std::span<const float> block,
                                       std::vector<float>& out) {
  ++flush_count.blocks;
  // The vector may already hold samples from earlier blocks of the same flush, so only its growth
  // counts as released.
  const std::size_t before = out.size();
  auto step = sep::separation_step(stream, block, out);
  // The step adds the block to samples_in. Taking it off again keeps samples_in − samples_out at
  // what the caller is still owed; otherwise every flush block would raise the debt it is meant to
  // pay off.
  stream.samples_in -= block.size();
  flush_count.released += out.size() - before;
  return step;
}

// silent_push: a separator that answers every run and releases nothing.
sep::SeparateResult<void> silent_push(sep::SeparationStream&, std::span<const float>, std::vector<float>&) {
  // Success without touching the stream or the output: no error ends the flush, so only its own
  // block limit can.
  ++flush_count.blocks;
  return {};
}

sep::SeparateResult<void> failing_push(sep::SeparationStream&, std::span<const float>, std::vector<float>&) {
  ++flush_count.blocks;
  return std::unexpected(sep::SeparateError::message("broken"));
}

TEST(SeparationPush, ReturnsWhatTheStreamFinishedAndCountsThePush) {
  sep::SeparationStream stream = stream_over("third");
  const std::vector<float> input = push_tone(20000);
  // 17388 samples are the most that release nothing: 17389 already give the first 6512, as the
  // last test of this file shows. The other 2612 samples pushed below therefore bring out that one
  // release and no second one.
  auto first = separation_push(stream, std::span(input).first(17388));
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->empty()) << "the look-ahead is still filling";
  auto second = separation_push(stream, std::span(input).subspan(17388));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->size(), 6512u);
  EXPECT_EQ(stream.samples_in, 20000u);
  EXPECT_EQ(stream.samples_out, 6512u);
  for (std::size_t k = 0; k < second->size(); k += 101) EXPECT_NEAR((*second)[k], input[k], 1e-4f) << k;
}

TEST(SeparationPush, AFailedPushLeavesTheStartingState) {
  sep::SeparationStream stream = stream_over("short1");
  const std::vector<float> input = push_tone(17389);
  // 10000 samples stay below the 17389 that the first model run needs, so the push succeeds even
  // over a model with a wrong answer. The remaining 7389 reach exactly 17389 and set off that run.
  ASSERT_TRUE(separation_push(stream, std::span(input).first(10000)));
  EXPECT_EQ(stream.samples_in, 10000u);
  auto failed = separation_push(stream, std::span(input).subspan(10000));  // the first model run answers wrong
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().display(), "separation model: 176299 mask values for 176300 bins at resolution 1");
  expect_starting_state(stream);
}

TEST(SeparationFinish, GivesWhatWasOwedAndNeverMore) {
  // The lengths fall on both sides of the first release. With 17388 samples the push returns
  // nothing and all 17388 are owed; with 17389 it returns 6512 and 10877 are owed.
  for (const std::size_t length : {1u, 92u, 93u, 6512u, 17388u, 17389u, 25387u, 40000u}) {
    SCOPED_TRACE(length);
    sep::SeparationStream stream = stream_over("third");
    const std::vector<float> input = push_tone(length);
    auto pushed = separation_push(stream, input);
    ASSERT_TRUE(pushed);
    const std::size_t owed = length - pushed->size();
    flush_count = {};
    auto rest = separation_finish(stream, counted_push);
    ASSERT_TRUE(rest) << rest.error().display();
    EXPECT_EQ(rest->size(), owed);
    // The stream may release more than is owed, and the size check above shows that the finish
    // cuts the surplus off.
    EXPECT_GE(flush_count.released, owed) << "model runs release whole steps";
    EXPECT_LE(flush_count.blocks, sep::flush_block_limit(owed, sep::kLayout));
    if (!rest->empty()) {
      EXPECT_NEAR(rest->back(), input.back(), 1e-4f) << "the owed samples are the last ones";
    }
    expect_starting_state(stream);
  }
}

TEST(SeparationFinish, NothingOwedRunsNoStep) {
  sep::SeparationStream stream = stream_over("third");
  // The first round finishes a stream that was never pushed to; the push and finish at the end of
  // the body prepare the second round. A step run by mistake would show in the block count.
  for (const char* when : {"a fresh stream", "after a finish"}) {
    SCOPED_TRACE(when);
    flush_count = {};
    auto rest = separation_finish(stream, silent_push);
    ASSERT_TRUE(rest);
    EXPECT_TRUE(rest->empty());
    EXPECT_EQ(flush_count.blocks, 0u);
    expect_starting_state(stream);
    ASSERT_TRUE(separation_push(stream, push_tone(30000)));
    ASSERT_TRUE(separation_finish(stream));
  }
}

TEST(SeparationFinish, ASeparatorThatFailsOrStopsReleasingEndsTheFlushInTheStartingState) {
  struct Case {
    const char* name;
    sep::FlushPush push;
    std::string error;
    bool bounded;  // the flush ran up to its limit
  };
  const Case cases[] = {
      {"releases nothing", silent_push, "separation model: the stream stopped releasing samples during a flush", true},
      {"fails", failing_push, "separation model: broken", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sep::SeparationStream stream = stream_over("third");
    ASSERT_TRUE(separation_push(stream, push_tone(30000)));
    // Read before the finish, which sets both counts back to 0.
    const std::uint64_t owed = stream.samples_in - stream.samples_out;
    flush_count = {};
    auto rest = separation_finish(stream, c.push);
    ASSERT_FALSE(rest);
    EXPECT_EQ(rest.error().display(), c.error);
    // A separator that releases nothing uses up the whole block limit, while an error ends the
    // flush at the first block.
    EXPECT_EQ(flush_count.blocks, c.bounded ? sep::flush_block_limit(owed, sep::kLayout) : 1u);
    expect_starting_state(stream);
    // The next stream starts fresh.
    auto next = separation_push(stream, push_tone(17389));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->size(), 6512u);
  }
}

#endif

}  // namespace
}  // namespace tavro::engine
