// The clustering rules on embeddings chosen by hand: directions in a plane (degrees) or explicit vectors.
#include "speakers/cluster.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::speakers {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Merges = std::vector<std::pair<Label, Label>>;

std::vector<float> unit(std::vector<float> v) {
  float squares = 0.0f;
  for (float x : v) squares += x * x;
  for (float& x : v) x /= std::sqrt(squares);
  return v;
}

std::vector<float> at_degrees(double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  return {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
}

struct Stretch {
  std::vector<float> e;
  float seconds;
  std::optional<Label> label;  // the answer expected
};

struct ScriptCase {
  const char* name;
  std::optional<std::uint32_t> expected;
  std::vector<Stretch> stretches;
  Merges merges;  // all merges logged, in order
};

std::vector<Stretch> repeat(const Stretch& stretch, int times) { return std::vector<Stretch>(times, stretch); }

std::vector<Stretch> operator+(std::vector<Stretch> a, const std::vector<Stretch>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// `rounds` stretches taking turns between two speakers.
std::vector<Stretch> alternate(const Stretch& a, const Stretch& b, int rounds) {
  std::vector<Stretch> out;
  for (int i = 0; i < rounds; ++i) out.push_back(i % 2 == 0 ? a : b);
  return out;
}

class SpeakerScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(SpeakerScript, LabelsEachStretch) {
  SpeakerSet set = speaker_set_new(GetParam().expected);
  for (std::size_t i = 0; i < GetParam().stretches.size(); ++i) {
    const Stretch& stretch = GetParam().stretches[i];
    EXPECT_EQ(assign_voice(set, stretch.e, stretch.seconds), stretch.label) << "stretch " << i;
  }
  EXPECT_EQ(set.clock, GetParam().stretches.size());
  EXPECT_THAT(set.merges, ElementsAreArray(GetParam().merges));
}

const std::vector<float> kX = {1, 0, 0};
const std::vector<float> kY = {0, 1, 0};
const std::vector<float> kZ = {0, 0, 1};

INSTANTIATE_TEST_SUITE_P(
    Tables, SpeakerScript,
    ::testing::Values(
        ScriptCase{"NewSpeaker", std::nullopt, {{at_degrees(0), 2, 1}, {at_degrees(90), 2, 2}}, {}},
        ScriptCase{"SameSpeaker", std::nullopt, {{at_degrees(0), 2, 1}, {at_degrees(20), 2, 1}}, {}},
        // Under 1.5 s nobody starts: the clock still ticks.
        ScriptCase{
            "ShortFirstStretch", std::nullopt, {{at_degrees(0), 1.0f, std::nullopt}, {at_degrees(0), 1.5f, 1}}, {}},
        ScriptCase{"ShortStretchJoinsTheNearest", std::nullopt, {{at_degrees(0), 2, 1}, {at_degrees(90), 1.0f, 1}}, {}},
        // cos 63° = 0.45: alike enough without a count (0.4), not with one (0.5); a count of 0 is no count.
        ScriptCase{"CountOfZeroIsNoCount", 0u, {{at_degrees(0), 2, 1}, {at_degrees(63), 2, 1}}, {}},
        ScriptCase{"ACountRaisesTheThreshold", 2u, {{at_degrees(0), 2, 1}, {at_degrees(63), 2, 2}}, {}},
        // The stretch at 40° joins label 2 (nearer), whose sum turns to 48° from label 1: cosine 0.66 ≥ 0.55.
        ScriptCase{"CloseClustersMerge",
                   std::nullopt,
                   {{at_degrees(0), 2, 1}, {at_degrees(70), 2, 2}, {at_degrees(40), 5, 1}},
                   {{2, 1}}},
        // Full with two speakers: the weaker (2 s < 5 s) goes into the other, and the stretch starts label 3.
        ScriptCase{"ACountRecyclesTheWeakerSpeaker",
                   2u,
                   {{at_degrees(0), 2, 1}, {at_degrees(90), 6, 2}, {at_degrees(225), 2, 3}},
                   {{1, 2}}},
        // Full, but nobody is weak: the stretch joins the nearest (equal likeness: the later label).
        ScriptCase{
            "ACountAtCapacityJoins", 2u, {{at_degrees(0), 6, 1}, {at_degrees(90), 6, 2}, {at_degrees(225), 2, 2}}, {}},
        // Label 2 (2 s) is not heard for 10 stretches and fades into label 1.
        ScriptCase{
            "SmallSilentSpeakersFade",
            std::nullopt,
            std::vector<Stretch>{{at_degrees(0), 2, 1}, {at_degrees(90), 2, 2}} + repeat({at_degrees(0), 2, 1}, 10),
            {{2, 1}}},
        ScriptCase{
            "NothingFadesWithACount",
            3u,
            std::vector<Stretch>{{at_degrees(0), 2, 1}, {at_degrees(90), 2, 2}} + repeat({at_degrees(0), 2, 1}, 10),
            {}},
        // Two speakers of 12 s make the set full; label 3 (6 s, too heavy to fade) has not been heard for 11
        // stretches and is recycled into label 2 (equal cosines: the later); the new voice is label 4.
        ScriptCase{"AStaleSpeakerIsRecycled",
                   std::nullopt,
                   std::vector<Stretch>{{kX, 4, 1}, {kY, 4, 2}, {kZ, 3, 3}, {kZ, 3, 3}} +
                       alternate({kX, 4, 1}, {kY, 4, 2}, 10) + std::vector<Stretch>{{{-1, 0, 0}, 2, 4}},
                   {{3, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpeakerSet, ACountOrNot) {
  for (auto [expected, most, threshold, given] : {std::tuple{std::optional<std::uint32_t>{}, 8u, 0.4f, false},
                                                  std::tuple{std::optional<std::uint32_t>{0}, 8u, 0.4f, false},
                                                  std::tuple{std::optional<std::uint32_t>{3}, 3u, 0.5f, true}}) {
    const SpeakerSet set = speaker_set_new(expected);
    EXPECT_EQ(set.max_speakers, most);
    EXPECT_FLOAT_EQ(set.threshold, threshold);
    EXPECT_EQ(set.count_given, given);
  }
}

// Fading label 2 into label 1 brings label 1 close to label 3, the stretch's own speaker, which then merges into
// label 1 too: the call answers the label that absorbed the stretch's speaker.
TEST(SpeakerSet, FollowsTheStretchIntoAMergeWhileFading) {
  SpeakerSet set = speaker_set_new(std::nullopt);
  set.voices = {std::vector<float>{-0.7f, 1.0f, -2.3f, -2.9f, 2.7f}, std::vector<float>{0.2f, -0.5f, -0.6f, 0.2f, 1.3f},
                std::vector<float>{1.9f, -0.4f, -3.0f, -1.2f, 0.7f}};
  set.seconds = {8.0f, 3.0f, 6.0f};
  set.last_heard = {19, 0, 18};
  set.clock = 20;
  EXPECT_EQ(assign_voice(set, unit({6, 6, -4, 1, 2}), 2.0f), 1u);
  EXPECT_THAT(set.merges, ElementsAre(std::pair<Label, Label>{2, 1}, std::pair<Label, Label>{3, 1}));
  EXPECT_EQ(live_count(set), 1u);
  EXPECT_FLOAT_EQ(set.seconds[0], 19.0f);
  EXPECT_EQ(set.last_heard[0], 21u);
}

// Equal likeness: the later slot.
TEST(SpeakerSet, NearestTiesGoToTheLaterSlot) {
  SpeakerSet set = speaker_set_new(std::nullopt);
  set.voices = {std::vector<float>{1.0f, 1.0f}, std::vector<float>{2.0f, 2.0f}, std::vector<float>{1.0f, -1.0f}};
  set.seconds = {2, 2, 2};
  set.last_heard = {1, 2, 3};
  auto nearest = nearest_voice(set, unit({1.0f, 0.0f}));
  ASSERT_TRUE(nearest);
  EXPECT_EQ(nearest->first, 2u);
  nearest = nearest_voice(set, unit({1.0f, 1.0f}));
  EXPECT_EQ(nearest->first, 1u);
  EXPECT_TRUE(float_total_less(-0.0f, 0.0f));
}

TEST(SpeakerSet, ZeroSumsAreNeverNaN) {
  const std::vector<float> zeros = {0.0f, 0.0f};
  const std::vector<float> e = {1.0f, 0.0f};
  EXPECT_EQ(likeness(zeros, e), 0.0f);
  SpeakerSet set = speaker_set_new(std::nullopt);
  set.voices = {zeros, e};
  set.seconds = {2, 2};
  set.last_heard = {0, 0};
  EXPECT_EQ(slot_cosine(set, 0, 1), 0.0f);
  // An embedding of zeros starts and joins speakers without NaN anywhere.
  SpeakerSet fresh = speaker_set_new(std::nullopt);
  EXPECT_EQ(assign_voice(fresh, zeros, 2.0f), 1u);
  EXPECT_EQ(assign_voice(fresh, zeros, 2.0f), 2u);  // likeness 0: nobody is alike
  EXPECT_EQ(assign_voice(fresh, e, 2.0f), 3u);
  EXPECT_EQ(assign_voice(fresh, e, 1.0f), 3u);
  EXPECT_TRUE(fresh.merges.empty());
}

}  // namespace
}  // namespace tavro::speakers
