// The arithmetic of one stretch: the shortened window, the end of speech, the token budget, the misled check,
// the language pick and the previous sentence's end mark.
#include "asr/whisper/stretch.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::asr {
namespace {

using ::testing::Optional;

// Sample count at 16 kHz, with a fraction of a sample cut off.
std::size_t seconds(double s) { return static_cast<std::size_t>(s * 16000); }

TEST(WindowFrames, CoverTheStretchWithASecondToSpareInEvenSeconds) {
  struct Case {
    double seconds;
    std::size_t frames;
    std::size_t positions;
  };
  // 9.0 s is the longest that still fits 10 s, since (9 + 1) / 2 is exactly 5. 27.5 s gives 14.25,
  // rounded up to 15, hence 30 s. 75 s is cut to 30 s before the formula, so it ends at the same
  // cap.
  const Case cases[] = {
      {0.0, 1000, 500},   {3.2, 1000, 500},   {9.0, 1000, 500},   {9.5, 1200, 600},   {12.5, 1400, 700},
      {27.0, 2800, 1400}, {27.5, 3000, 1500}, {30.0, 3000, 1500}, {75.0, 3000, 1500},
  };
  for (const auto& c : cases) {
    const std::size_t frames = window_frames(seconds(c.seconds));
    EXPECT_EQ(frames, c.frames) << c.seconds;
    // With all 3000 frames and all 1500 rows on offer, the window is the only limit, so positions
    // come out as half the frames.
    EXPECT_EQ(feature_crop(3000, frames, 1500), (FeatureCrop{c.frames, c.positions})) << c.seconds;
  }
}

TEST(FeatureCrop, KeepsAnEvenNumberOfFramesThatExist) {
  EXPECT_EQ(feature_crop(999, 1000, 1500), (FeatureCrop{998, 499}));
  // A negative count is raised to 0 before it turns unsigned; otherwise it would wrap to a huge
  // number and pass as plenty of frames.
  EXPECT_EQ(feature_crop(-4, 1000, 1500), (FeatureCrop{0, 0}));
  EXPECT_EQ(feature_crop(3000, 1000, 300), (FeatureCrop{1000, 300}));  // no more rows than the table has
}

// `on` seconds of sine followed by `off` seconds of zeros. One 320-sample frame spans 16 radians,
// more than two periods, so at the default level each full loud frame has a root mean square near
// 0.21.
std::vector<float> stretch_tone(double on, double off, float level = 0.3f) {
  std::vector<float> samples(seconds(on) + seconds(off), 0.0f);
  for (std::size_t i = 0; i < seconds(on); ++i) samples[i] = level * std::sin(0.05f * static_cast<float>(i));
  return samples;
}

TEST(SpeechEnd, IsTheLastLoudFrame) {
  // The tolerance is just over one 20 ms frame, the resolution at which the end is found.
  EXPECT_NEAR(speech_end_seconds(stretch_tone(2.5, 1.5)), 2.5f, 0.021f);
  EXPECT_FLOAT_EQ(speech_end_seconds(stretch_tone(3.0, 0.0)), 3.0f);  // loud to the end: the whole stretch
  EXPECT_FLOAT_EQ(speech_end_seconds(stretch_tone(0.0, 2.0)), 2.0f);  // nothing loud: n
  // A short last frame: 16,100 samples of sound end at n, not at the next multiple of 320.
  EXPECT_FLOAT_EQ(speech_end_seconds(std::vector<float>(16100, 0.5f)), 16100.0f / 16000.0f);
  // A quiet hum under the threshold's floor does not count as speech.
  std::vector<float> hummed = stretch_tone(1.0, 3.0);
  // The hum's root mean square is about 0.0003. A quarter of the frames are loud, so p95 is near
  // 0.21 and the threshold about 0.007, far above the hum.
  for (std::size_t i = seconds(1.0); i < hummed.size(); ++i)
    hummed[i] = 0.0004f * std::sin(0.3f * static_cast<float>(i));
  EXPECT_NEAR(speech_end_seconds(hummed), 1.0f, 0.021f);
}

TEST(TokenBudget, IsTwelveASecondAndTwentyFourMore) {
  // Even an empty stretch keeps the fixed 24 tokens.
  EXPECT_EQ(token_budget(0), 24u);
  EXPECT_EQ(token_budget(16000), 36u);
  EXPECT_EQ(token_budget(seconds(2.5)), 54u);
  EXPECT_EQ(token_budget(seconds(30)), 384u);
}

// Ids from 100 up act as timestamps in these tests and lower ones as text; kLanguage is only
// compared with the language of a context.
constexpr std::uint64_t kStretchT = 100;
constexpr std::uint64_t kLanguage = 77;

// Counts one step more than there are tokens. The default sum of -0.5 keeps the mean above -1, so
// a case looks unlikely only when it passes its own sum.
Decoding decoded(std::vector<std::uint64_t> tokens, bool ended = true, float log_prob_sum = -0.5f) {
  const std::uint64_t steps = tokens.size() + 1;
  return {.tokens = std::move(tokens), .log_prob_sum = log_prob_sum, .steps = steps, .ended = ended};
}

TEST(MisledCheck, AppliesOnlyWithHintsOrAContextInTheCurrentLanguage) {
  const Decoding good = decoded({kStretchT, 1, 2, 3, kStretchT + 50});
  EXPECT_FALSE(misled_check(good, {}, {}, std::nullopt, kLanguage, kStretchT).applies);
  const PromptContext other{.language = 5, .tokens = {1, 2, 3}};
  EXPECT_FALSE(misled_check(good, {}, {}, other, kLanguage, kStretchT).applies);
  // A single hint with no join makes the check apply, but leaves nothing to copy across a join, so
  // a good decode stays clear.
  const std::uint64_t hints[] = {40};
  EXPECT_EQ(misled_check(good, hints, {}, std::nullopt, kLanguage, kStretchT), (MisledVerdict{true, false, false}));
}

TEST(MisledCheck, SuspectsCopiesEchoesUnlikelyAndBrokenDecodes) {
  const std::uint64_t hints[] = {40, 41, 42, 43};
  // The join lies between 41 and 42, so the run 41, 42, 43 crosses it.
  const std::size_t joins[] = {2};
  const PromptContext context{.language = kLanguage, .tokens = {10, 11, 12, 13, 14, 15, 16, 17}};
  struct Case {
    const char* what;
    Decoding first;
    MisledVerdict verdict;
  };
  // Hints, joins and context are the same for each row, so the decode alone decides the verdict.
  // The two likelihood rows have 5 tokens and thus 6 steps: -7 / 6 is about -1.17 and suspect,
  // while -6 / 6 is exactly -1, which is not below the limit. The echo rows differ in one token,
  // 16 against 9, which shortens the run from six to five.
  const std::vector<Case> cases = {
      {"fine", decoded({kStretchT, 1, 2, 3, kStretchT + 50}), {true, false, false}},
      {"copied the hints across the join", decoded({kStretchT, 41, 42, 43, kStretchT + 50}), {true, true, false}},
      {"repeated six of the earlier tokens",
       decoded({kStretchT, 11, 12, 13, 14, 15, 16, kStretchT + 50}),
       {true, true, true}},
      {"five of them are no echo", decoded({kStretchT, 11, 12, 13, 14, 15, 9, kStretchT + 50}), {true, false, false}},
      {"unlikely", decoded({kStretchT, 1, 2, 3, kStretchT + 50}, true, -7.0f), {true, true, false}},
      {"just likely enough", decoded({kStretchT, 1, 2, 3, kStretchT + 50}, true, -6.0f), {true, false, false}},
      {"no text", decoded({kStretchT, kStretchT + 5}), {true, true, true}},
      {"cut", decoded({kStretchT, 1, 2, 3}, false), {true, true, true}},
      {"looping", decoded({kStretchT, 1, 2, 1, 2, 1, 2, kStretchT + 50}), {true, true, true}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(misled_check(c.first, hints, joins, context, kLanguage, kStretchT), c.verdict) << c.what;
}

// With three context tokens the needed run is min(6, 3) = 3. Two tokens are not more than 2, so no
// echo is looked for, though the check still applies.
TEST(MisledCheck, AShortContextEchoesWithAllItsTokens) {
  const PromptContext three{.language = kLanguage, .tokens = {10, 11, 12}};
  EXPECT_TRUE(
      misled_check(decoded({kStretchT, 10, 11, 12, kStretchT + 9}), {}, {}, three, kLanguage, kStretchT).misled);
  const PromptContext two{.language = kLanguage, .tokens = {10, 11}};
  EXPECT_FALSE(
      misled_check(decoded({kStretchT, 10, 11, 12, kStretchT + 9}), {}, {}, two, kLanguage, kStretchT).suspect);
}

TEST(PushMisled, ShiftsInAtTheBottom) {
  EXPECT_EQ(push_misled(0, true), 1);
  EXPECT_EQ(push_misled(0b1011, false), 0b10110);
  // The shift happens in int and gives 257 with the new bit; the cast back to 8 bits leaves 1.
  EXPECT_EQ(push_misled(0b10000000, true), 1);  // the oldest falls out
}

TEST(PickLanguage, TakesTheFirstLargestOfTheAllowed) {
  const std::vector<LanguageToken> languages = {{"en", 1}, {"ko", 2}, {"es", 3}, {"ja", 9}};
  // Index 0 belongs to no language. "en" and "es" tie at 6, "ko" has 3, and id 9 of "ja" is past
  // the five entries.
  const std::vector<float> logits = {0.0f, 6.0f, 3.0f, 6.0f, 0.0f};
  auto all = pick_language(logits, languages, {});
  ASSERT_TRUE(all);
  EXPECT_EQ(all->code, "en");
  // The terms are "en" against itself, "ko" at 3 below the maximum and "es" level with it: about
  // 2.05, so p is about 0.49.
  const double sum = 1.0 + std::exp(-3.0) + 1.0;  // ja lies beyond the logits: minus infinity
  EXPECT_NEAR(all->probability, 1.0 / sum, 1e-6);

  const std::vector<std::string> korean_or_spanish = {"ko", "es"};
  // Leaving out "en" lets "es" win, so the filter is applied before the maximum is taken.
  EXPECT_EQ(pick_language(logits, languages, korean_or_spanish)->code, "es");
  const std::vector<std::string> unknown = {"fr"};
  EXPECT_FALSE(pick_language(logits, languages, unknown));
  const std::vector<std::string> only_japanese = {"ja"};
  EXPECT_FALSE(pick_language(logits, languages, only_japanese));  // no finite logit
}

TEST(PreviousSentenceText, AddsALeadingSpaceAndAnEndMarkWhenItHasNone) {
  struct Case {
    const char* text;
    const char* base;
    std::optional<std::string> sentence;
  };
  // The full-width mark after the Korean text shows that an end mark counts whatever the base is.
  // The ideographic space is trimmed like any other white space, which leaves that text blank.
  const Case cases[] = {
      {"  we met  ", "en", " we met."},
      {"we met", "ja", " we met\u3002"},
      {"we met", "yue", " we met\u3002"},
      {"really?", "en", " really?"},
      {"\ud55c\ub2e4\uff01", "ko", " \ud55c\ub2e4\uff01"},
      {"\u3000\n ", "en", std::nullopt},
      {"", "zh", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(previous_sentence_text(c.text, c.base), c.sentence) << c.text;
}

TEST(IsSilent, HoldsBelowAThousandth) {
  EXPECT_TRUE(is_silent(std::vector<float>(100, 0.00099f)));
  EXPECT_TRUE(is_silent(std::vector<float>{}));
  // The limit itself is no longer silent, and the sign does not matter.
  EXPECT_FALSE(is_silent(std::vector<float>{0.0f, -0.001f}));
  EXPECT_FALSE(is_silent(std::vector<float>{std::numeric_limits<float>::quiet_NaN()}));
}

}  // namespace
}  // namespace tavro::asr
