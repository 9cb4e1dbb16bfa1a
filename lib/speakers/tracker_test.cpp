// The tracker with the "angle" model: a stretch's embedding turns by 0.9° per feature frame, so durations stand
// for voices (0.5 s 43°, 1 s 88°, 1.5 s 133°, 2 s 178°, 3 s 268°).
#include "speakers/tracker.h"

#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "test_paths.h"

namespace tavro::speakers {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using LabelPair = std::pair<Label, Label>;

std::filesystem::path tracker_model(const std::string& name) {
  return std::filesystem::path(TAVRO_SPEAKER_MODELS) / (name + ".onnx");
}

std::vector<float> seconds(double s) {
  std::vector<float> out(static_cast<std::size_t>(s * 16000.0 + 0.5));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = 0.2f * std::sin(0.05f * static_cast<float>(i * (i % 7 + 1)));
  return out;
}

SpeakerTracker tracker(const std::string& name, std::optional<std::uint32_t> expected = std::nullopt) {
  auto made = speaker_tracker_new(tracker_model(name), expected);
  EXPECT_TRUE(made) << (made ? "" : made.error().display());
  return std::move(*made);
}

TEST(SpeakerTracker, LabelsMatchesAndCompares) {
  SpeakerTracker t = tracker("angle");
  EXPECT_EQ(*speaker_tracker_label(t, seconds(0.5)), std::nullopt);  // nobody yet
  EXPECT_EQ(t.set.clock, 0u);
  EXPECT_EQ(*speaker_tracker_label(t, seconds(1.0)), std::nullopt);  // too short to start a speaker
  EXPECT_EQ(t.set.clock, 1u);
  EXPECT_EQ(*speaker_tracker_label(t, seconds(1.5)), 1u);
  EXPECT_EQ(*speaker_tracker_label(t, seconds(2.0)), 1u);  // 45° away: the same voice
  EXPECT_EQ(*speaker_tracker_label(t, seconds(3.0)), 2u);
  EXPECT_EQ(t.set.clock, 4u);

  EXPECT_EQ(*speaker_tracker_match(t, seconds(3.0)), 2u);
  EXPECT_EQ(*speaker_tracker_match(t, seconds(1.0)), std::nullopt);  // nobody alike enough
  EXPECT_EQ(*speaker_tracker_match(t, seconds(0.5)), std::nullopt);  // too short
  EXPECT_EQ(*speaker_tracker_match(t, std::vector<float>(9599, 0.1f)), std::nullopt);
  // Under 0.6 s: the nearest speaker however unlike, learning nothing.
  EXPECT_EQ(*speaker_tracker_label(t, seconds(0.5)), 1u);
  EXPECT_EQ(t.set.clock, 4u);
  EXPECT_FLOAT_EQ(t.set.seconds[0] + t.set.seconds[1], 6.5f);

  EXPECT_TRUE(*speaker_tracker_differ(t, seconds(2.0), seconds(3.0)));  // a right angle
  EXPECT_FALSE(*speaker_tracker_differ(t, seconds(2.0), seconds(2.05)));
  EXPECT_FALSE(*speaker_tracker_differ(t, seconds(0.5), seconds(3.0)));  // too short to tell
  EXPECT_EQ(t.set.clock, 4u);
  EXPECT_THAT(speaker_tracker_take_merges(t), IsEmpty());
}

TEST(SpeakerTracker, KeepsTheExpectedCount) {
  SpeakerTracker t = tracker("angle", 3u);
  EXPECT_EQ(t.expected, 3u);
  EXPECT_EQ(t.set.max_speakers, 3u);
  SpeakerTracker none = tracker("angle", 0u);
  EXPECT_EQ(none.expected, 0u);
  EXPECT_FALSE(none.set.count_given);
}

TEST(SpeakerTracker, ModelFailuresLeaveItUnchanged) {
  SpeakerTracker t = tracker("nan");
  auto label = speaker_tracker_label(t, seconds(2.0));
  ASSERT_FALSE(label);
  EXPECT_EQ(label.error().display(), "speaker model: the embedding holds values that are not finite");
  EXPECT_EQ(t.set.clock, 0u);
  EXPECT_TRUE(t.set.voices.empty());
  EXPECT_FALSE(speaker_tracker_differ(t, seconds(1.0), seconds(1.0)).has_value());
  EXPECT_EQ(speaker_tracker_differ(t, seconds(0.5), seconds(2.0)), false);  // too short: the model is not run
  EXPECT_EQ(*speaker_tracker_match(t, seconds(1.0)), std::nullopt);         // no speaker: the model is not asked

  auto missing = speaker_tracker_new(tracker_model("no-such-model"), std::nullopt);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(), "speaker model: " + tracker_model("no-such-model").string() + " not found");
}

// Three live speakers set by hand.
SpeakerTracker three_speakers() {
  SpeakerTracker t = tracker("angle");
  t.set.voices = {std::vector<float>{1, 0}, std::vector<float>{0, 1}, std::vector<float>{1, 1}};
  t.set.seconds = {3, 4, 5};
  t.set.last_heard = {1, 2, 3};
  t.set.clock = 3;
  return t;
}

TEST(SpeakerTracker, MergesOnRequest) {
  struct Case {
    Label a, b;
    bool merged;
  };
  for (const Case c : {Case{3, 1, true}, Case{1, 3, true}, Case{2, 2, false}, Case{0, 1, false}, Case{1, 0, false},
                       Case{1, 4, false}}) {
    SpeakerTracker t = three_speakers();
    EXPECT_EQ(speaker_tracker_merge(t, c.a, c.b), c.merged) << c.a << " into " << c.b;
    if (c.merged) {
      EXPECT_THAT(t.set.merges, ElementsAre(LabelPair{c.a, c.b}));
      EXPECT_FALSE(t.set.voices[c.a - 1]);
      EXPECT_FLOAT_EQ(t.set.seconds[c.b - 1], 8.0f);  // 3 + 5 either way
      EXPECT_EQ(t.set.last_heard[c.b - 1], 3u);
    } else {
      EXPECT_THAT(t.set.merges, IsEmpty());
      EXPECT_EQ(live_count(t.set), 3u);
    }
  }
  SpeakerTracker t = three_speakers();
  ASSERT_TRUE(speaker_tracker_merge(t, 2, 1));
  EXPECT_FALSE(speaker_tracker_merge(t, 2, 3));  // label 2 is gone
  EXPECT_FALSE(speaker_tracker_merge(t, 3, 2));
  EXPECT_THAT(speaker_tracker_take_merges(t), ElementsAre(LabelPair{2, 1}));
  EXPECT_THAT(t.set.merges, IsEmpty());
}

TEST(SpeakerTracker, AlikeListsTheOthersByCosine) {
  SpeakerTracker t = tracker("angle");
  t.set.voices = {std::vector<float>{1, 0}, std::vector<float>{-1, 0}, std::vector<float>{0.6f, -0.8f}, std::nullopt,
                  std::vector<float>{0.6f, 0.8f}};
  t.set.seconds = {2, 2, 2, 0, 2};
  t.set.last_heard = {1, 2, 3, 4, 5};
  EXPECT_THAT(speaker_tracker_alike(t, 1), ElementsAre(3, 5, 2));  // equal cosines: label order
  EXPECT_THAT(speaker_tracker_alike(t, 2), ElementsAre(3, 5, 1));
  for (Label label : {0u, 4u, 6u}) EXPECT_THAT(speaker_tracker_alike(t, label), IsEmpty()) << label;
}

}  // namespace
}  // namespace tavro::speakers
