// The numbering's own steps, without the thread: which tallies qualify, how an answer folds its pairs, and
// what a merge of two voices does to their lines, numbers, tallies and aliases.
#include "engine/speakers/speaker_numbers.h"

#include <limits>
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

// AliasTracker: every voice but kNear finds kNear most alike; nothing else is asked of it here.
constexpr VoiceLabel kNear = 10;
class AliasTracker final : public VoiceTracker {
 public:
  Result<std::optional<VoiceLabel>> label(std::span<const float>) override { return std::nullopt; }
  Result<std::optional<VoiceLabel>> match(std::span<const float>) override { return std::nullopt; }
  bool merge(VoiceLabel, VoiceLabel) override { return false; }
  std::vector<VoiceLabel> nearest(VoiceLabel voice) const override {
    return voice == kNear ? std::vector<VoiceLabel>{} : std::vector<VoiceLabel>{kNear};
  }
  Result<bool> differ(std::span<const float>, std::span<const float>) override { return false; }
  std::vector<std::pair<VoiceLabel, VoiceLabel>> take_merges() override { return {}; }
};

TEST(SpeakerTallyPick, ThreeSecondsOverTwoLongLinesQualifyInVoiceOrder) {
  const std::map<VoiceLabel, VoiceTally> tallies = {
      {1, {.first_line = 9, .seconds = 3.0f, .long_utterances = 2}},
      {2, {.first_line = 1, .seconds = 3.0f, .long_utterances = 1}},
      {3, {.first_line = 2, .seconds = 2.99f, .long_utterances = 5}},
      {4, {.first_line = 3, .seconds = std::numeric_limits<float>::quiet_NaN(), .long_utterances = 5}},
      {5, {.first_line = 4, .seconds = 60.0f, .long_utterances = 2}},
  };
  EXPECT_EQ(speaker_tally_pick(tallies), (std::vector<std::pair<std::uint64_t, VoiceLabel>>{{9, 1}, {4, 5}}));
}

TEST(FoldPairs, TheOwnLineSetsCurrentAndALaterPairForALineReplacesTheEarlier) {
  SpeakerUpdate update{.lines = {{.line = 7, .speaker = 1}}, .line_id = 9};
  fold_pairs(
      update,
      {{.line = 9, .speaker = 2}, {.line = 3, .speaker = 1}, {.line = 7, .speaker = 3}, {.line = 3, .speaker = 2}});
  EXPECT_EQ(update.current, 2u);
  EXPECT_EQ(update.lines, (std::vector<Event::LineSpeaker>{{.line = 3, .speaker = 2}, {.line = 7, .speaker = 3}}));
}

// Voices 10 and 20 speak lines 1 to 4 in turn, 1.5 s each: both qualify at line 4 and take numbers 1 and 2.
class SpeakerMergeTest : public ::testing::Test {
 protected:
  void start_numbering() {
    for (std::uint64_t line = 1; line <= 4; ++line) {
      (void)numbers.answer_line(line, line % 2 == 1 ? VoiceLabel{10} : VoiceLabel{20}, 1.5f, &tracker);
    }
    ASSERT_TRUE(numbers.started());
    ASSERT_EQ(numbers.shown_number(10), 1u);
    ASSERT_EQ(numbers.shown_number(20), 2u);
  }

  AliasTracker tracker;
  SpeakerNumbers numbers{/*by_qualification=*/true};
};

TEST_F(SpeakerMergeTest, ANumberedVoiceMergedIntoANumberedOneIsReportedAndItsLinesTakeTheKeptNumber) {
  start_numbering();
  numbers.apply_merge(20, 10);
  EXPECT_EQ(numbers.shown_number(20), std::nullopt);
  const SpeakerUpdate next = numbers.answer_line(5, std::nullopt, 0.0f, &tracker);
  EXPECT_EQ(next.merged, (std::vector<Event::Merge>{{.retired = 2, .kept = 1}}));
  EXPECT_EQ(next.lines, (std::vector<Event::LineSpeaker>{{.line = 2, .speaker = 1}, {.line = 4, .speaker = 1}}));
}

TEST_F(SpeakerMergeTest, ANumberedVoiceMergedIntoAnAliasedOneHandsOverItsNumberWithoutAMergePair) {
  start_numbering();
  const SpeakerUpdate aliased = numbers.answer_line(5, VoiceLabel{30}, 0.5f, &tracker);
  ASSERT_EQ(aliased.current, 1u);  // voice 30 shows its nearest voice's number
  numbers.apply_merge(20, 30);
  EXPECT_EQ(numbers.shown_number(30), 2u);  // its own now, not the alias's
  const SpeakerUpdate next = numbers.answer_line(6, std::nullopt, 0.0f, &tracker);
  EXPECT_TRUE(next.merged.empty());
  EXPECT_EQ(next.lines, (std::vector<Event::LineSpeaker>{{.line = 5, .speaker = 2}}));
}

TEST_F(SpeakerMergeTest, TwoTalliesMergeIntoOneThatCountsFromTheEarlierLine) {
  // Voice 30 (2.0 s from line 1) and voice 40 (1.0 s from line 3) qualify only together; with the earlier first
  // line the merged voice is numbered before voice 10 (from line 2).
  (void)numbers.answer_line(1, VoiceLabel{30}, 2.0f, &tracker);
  (void)numbers.answer_line(2, VoiceLabel{10}, 1.5f, &tracker);
  (void)numbers.answer_line(3, VoiceLabel{40}, 1.0f, &tracker);
  numbers.apply_merge(30, 40);
  const SpeakerUpdate started = numbers.answer_line(4, VoiceLabel{10}, 1.5f, &tracker);
  ASSERT_TRUE(numbers.started());
  EXPECT_EQ(numbers.shown_number(40), 1u);
  EXPECT_EQ(numbers.shown_number(10), 2u);
  EXPECT_EQ(started.current, 2u);
  EXPECT_EQ(started.lines, (std::vector<Event::LineSpeaker>{
                               {.line = 1, .speaker = 1}, {.line = 2, .speaker = 2}, {.line = 3, .speaker = 1}}));
  EXPECT_TRUE(started.merged.empty());
}

}  // namespace
}  // namespace tavro::engine
