/*
 * Checks the queue thinning, the resampling and the storing of clips, each without a real voice or
 * worker thread. The resampling tests compare against a smooth wave whose values can be computed
 * at any index, so expected outputs come straight from the input. The storing tests share a small
 * bench whose room starts with known lines and a known revision, and read the results from a copy
 * of the room.
 */
#include "sharing/nearby/talk/spoken_lines.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace tavro::app::sharing {
namespace {

// The text is the same in each job, so a comparison of two queues turns on language, line and
// order.
std::deque<DubJob> jobs_of(std::initializer_list<std::pair<const char*, std::uint64_t>> list) {
  std::deque<DubJob> queue;
  for (const auto& [lang, line] : list) queue.push_back({.text = "t", .lang = lang, .line = line});
  return queue;
}

// In the interleaved case the walk from the back keeps en 4, es 3, en 3 and es 2, then drops the
// rest as third or later. The expected queue lists those four oldest first, which shows that
// survivors aren't regrouped by language.
TEST(VoiceQueueTrim, KeepsTheTwoNewestOfEachLanguageInTheirOrder) {
  struct Case {
    const char* what;
    std::deque<DubJob> queue;
    std::deque<DubJob> want;
  };
  const Case cases[] = {
      {"five of one language", jobs_of({{"en", 1}, {"en", 2}, {"en", 3}, {"en", 4}, {"en", 5}}),
       jobs_of({{"en", 4}, {"en", 5}})},
      {"two languages interleaved",
       jobs_of({{"en", 1}, {"es", 1}, {"en", 2}, {"es", 2}, {"en", 3}, {"es", 3}, {"en", 4}}),
       jobs_of({{"es", 2}, {"en", 3}, {"es", 3}, {"en", 4}})},
      {"one of each", jobs_of({{"en", 1}, {"es", 2}, {"ko", 3}}), jobs_of({{"en", 1}, {"es", 2}, {"ko", 3}})},
      {"codes differing in case are two languages", jobs_of({{"en", 1}, {"EN", 2}, {"en", 3}, {"EN", 4}, {"en", 5}}),
       jobs_of({{"EN", 2}, {"en", 3}, {"EN", 4}, {"en", 5}})},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    std::deque<DubJob> queue = c.queue;
    voice_queue_trim(queue);
    EXPECT_EQ(queue, c.want) << c.what;
  }
}

// A sine with a step of 0.01 radians, so neighbours differ by at most 0.01 and the curve isn't
// straight.
std::vector<float> ramp(std::size_t n) {
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = std::sin(static_cast<float>(i) * 0.01f);
  return out;
}

TEST(ClipResample, TwentyFourKilohertzToSixteen) {
  const std::vector<float> in = ramp(24000);
  const std::vector<float> out = clip_resample(in, 24000);
  ASSERT_EQ(out.size(), 16000u);
  // Every second output sample falls on an input sample (position 1.5 i).
  for (std::size_t i = 0; i < out.size(); i += 2) EXPECT_FLOAT_EQ(out[i], in[i * 3 / 2]) << i;
  // Output 1 sits at position 1.5, so it must be the mean of its two neighbours.
  EXPECT_NEAR(out[1], (in[1] + in[2]) / 2, 1e-6);
}

// The step is 0.5, so n samples give 2n: 8001 become 16002. Even outputs copy an input sample and
// odd ones are midpoints. The loop stops before the final odd output, since its midpoint would
// need in[n], which doesn't exist; that one is checked against the last sample.
TEST(ClipResample, EightKilohertzDoublesWithMidpointsAndTheLastSampleHeld) {
  for (const std::size_t n : {8000u, 8001u}) {
    const std::vector<float> in = ramp(n);
    const std::vector<float> out = clip_resample(in, 8000);
    ASSERT_EQ(out.size(), 2 * n) << n;
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
      if (i % 2 == 0) {
        EXPECT_EQ(out[i], in[i / 2]) << n << " " << i;
      } else {
        EXPECT_NEAR(out[i], (in[i / 2] + in[i / 2 + 1]) / 2, 1e-6) << n << " " << i;
      }
    }
    EXPECT_EQ(out.back(), in.back()) << n;
  }
}

// A line longer than a clip: only the samples a clip keeps are made, and they are the same as the start of
// the whole line's resampling would be.
TEST(ClipResample, ALongLineMakesOnlyTheTwentySecondsKept) {
  // Twenty-five seconds would make 400000 output samples at either rate, above the cap of 320000.
  // The last one kept, 319999, reads position 159999.5 at 8000 and 479998.5 at 24000, so in[k + 1]
  // still exists and no clamping takes part.
  for (const std::uint32_t rate : {8000u, 24000u}) {
    const std::vector<float> in = ramp(static_cast<std::size_t>(rate) * 25);
    const std::vector<float> out = clip_resample(in, rate);
    ASSERT_EQ(out.size(), kClipMaxSamples) << rate;
    const double r = rate / 16000.0;
    const std::size_t i = kClipMaxSamples - 1;
    const double x = static_cast<double>(i) * r;
    const auto k = static_cast<std::size_t>(x);
    EXPECT_NEAR(out[i], in[k] + (in[k + 1] - in[k]) * static_cast<float>(x - k), 1e-6) << rate;
  }
}

struct ClipBench {
  ClipBench() {
    talk.room.with([](TalkRoom& room) noexcept {
      for (std::uint64_t id = 1; id <= 6; ++id) room.lines.push_back({.id = id});
      room.revision = 10;
    });
  }
  // The repeated byte marks which clip is in the room after a replacement.
  static std::shared_ptr<const std::vector<std::uint8_t>> clip(std::uint8_t byte) {
    return std::make_shared<const std::vector<std::uint8_t>>(4, byte);
  }
  TalkRoom room() { return talk.room.copy(); }

  Talk talk;
  base::SteadyTime now = base::SteadyTime{} + std::chrono::seconds(100);
};

TEST(ClipStorePut, StoresForAKeptLineAndRaisesTheRevision) {
  ClipBench bench;
  EXPECT_TRUE(clip_store_put(bench.talk, {.text = "Hola", .lang = "es", .line = 3}, ClipBench::clip(1), bench.now));
  EXPECT_EQ(bench.room().revision, 11u);
  // The same pair again: replaced, and the revision rises once more.
  EXPECT_TRUE(clip_store_put(bench.talk, {.text = "Hola", .lang = "es", .line = 3}, ClipBench::clip(2),
                             bench.now + std::chrono::seconds(1)));
  const TalkRoom room = bench.room();
  EXPECT_EQ(room.revision, 12u);
  // One entry proves that the second clip took the first one's key rather than a place beside it.
  ASSERT_EQ(room.clips.size(), 1u);
  const SpokenClip& stored = room.clips.at({3, "es"});
  EXPECT_EQ(stored.bytes->front(), 2);
  EXPECT_EQ(stored.stored, bench.now + std::chrono::seconds(1));
}

TEST(ClipStorePut, AClipForALinePushedOutIsNotStored) {
  ClipBench bench;
  bench.talk.room.with([](TalkRoom& room) noexcept { room.lines.pop_front(); });  // line 1 left the room
  EXPECT_FALSE(clip_store_put(bench.talk, {.text = "Hi", .lang = "es", .line = 1}, ClipBench::clip(1), bench.now));
  EXPECT_EQ(bench.room().revision, 10u);
  EXPECT_TRUE(bench.room().clips.empty());
}

}  // namespace
}  // namespace tavro::app::sharing
