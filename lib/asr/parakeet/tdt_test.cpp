// The greedy TDT loop with a scripted joint: durations, the per-frame token cap, special pieces, the term
// boost, and the decoder's answers that must fail.
#include "asr/parakeet/tdt.h"

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::asr {
namespace {

using ::testing::ElementsAre;

enum : std::uint32_t { kUnk, kThe, kCot, kLin, kKo, kTlin, kS, kBlank, kV };
constexpr std::size_t kDurations = 5;

using Step = std::pair<std::size_t, std::size_t>;  // (frame, tokens taken so far)
constexpr std::int32_t target(std::uint32_t token) { return static_cast<std::int32_t>(token); }

const std::vector<std::string> kTdtVocab = {"<unk>", " the", " Cot", "lin", " Ko", "tlin", "s", "<blk>"};

struct Row {
  std::map<std::uint32_t, float> tokens;
  std::size_t duration = 1;
};

// ScriptedJoint: answers by (frame index, tokens taken so far); frames carry their index as their one value and
// the count lives in the first state, which the loop keeps only after a token other than the blank.
class ScriptedJoint {
 public:
  std::map<Step, Row> script;
  Row fallback{.tokens = {{kBlank, 5.0f}}, .duration = 1};
  std::size_t scores = kV + kDurations;
  std::size_t state_size = kDecoderStateSize;
  std::vector<std::int32_t> targets;  // what each step was given as the last token
  std::vector<Step> visited;

  AsrResult<JointOutput> operator()(std::span<float> frame, std::int32_t target, std::span<float> state1,
                                    std::span<float> state2) {
    const auto f = static_cast<std::size_t>(frame[0]);
    const auto k = static_cast<std::size_t>(state1[0]);
    targets.push_back(target);
    visited.emplace_back(f, k);
    const auto found = script.find({f, k});
    const Row& row = found == script.end() ? fallback : found->second;
    values_.assign(scores, 0.0f);
    for (const auto& [token, logit] : row.tokens) values_[token] = logit;
    if (kV + row.duration < scores) values_[kV + row.duration] = 5.0f;
    next1_.assign(state_size, state1[0] + 1.0f);
    next2_.assign(state2.begin(), state2.begin() + static_cast<std::ptrdiff_t>(std::min(state_size, state2.size())));
    next2_.resize(state_size);
    return JointOutput{.scores = values_, .state1 = next1_, .state2 = next2_};
  }

 private:
  std::vector<float> values_, next1_, next2_;
};

std::vector<float> frames(std::size_t count) {
  std::vector<float> values(count);
  for (std::size_t f = 0; f < count; ++f) values[f] = static_cast<float>(f);
  return values;
}

AsrResult<std::vector<TimedWord>> decode(ScriptedJoint& joint, std::size_t frame_count,
                                         const TermBoost& boost = TermBoost{}) {
  auto input = frames(frame_count);
  return tdt_greedy_decode(input, 1, kTdtVocab, kBlank, boost, std::ref(joint));
}

std::vector<std::string> tdt_texts(const std::vector<TimedWord>& words) {
  std::vector<std::string> out;
  for (const auto& w : words) out.push_back(w.text);
  return out;
}

std::vector<float> starts(const std::vector<TimedWord>& words) {
  std::vector<float> out;
  for (const auto& w : words) out.push_back(w.start);
  return out;
}

TEST(TdtGreedyDecode, FollowsTokensAndDurations) {
  ScriptedJoint joint;
  joint.script = {
      {{0, 0}, {.tokens = {{kBlank, 5}}, .duration = 2}},        {{2, 0}, {.tokens = {{kThe, 7}}, .duration = 0}},
      {{2, 1}, {.tokens = {{kBlank, 5}}, .duration = 0}},         // a blank with duration 0 moves on one frame
      {{3, 1}, {.tokens = {{kCot, 6}, {kS, 6}}, .duration = 0}},  // a tie: the first index wins
      {{3, 2}, {.tokens = {{kLin, 6}}, .duration = 3}},
  };
  auto words = decode(joint, 8);
  ASSERT_TRUE(words) << words.error().display();
  EXPECT_THAT(tdt_texts(*words), ElementsAre(" the", " Cot", "lin"));
  EXPECT_THAT(starts(*words), ElementsAre(2 * 0.08f, 3 * 0.08f, 3 * 0.08f));
  EXPECT_THAT(joint.visited,
              ElementsAre(Step{0, 0}, Step{2, 0}, Step{2, 1}, Step{3, 1}, Step{3, 2}, Step{6, 3}, Step{7, 3}));
  // The last emitted token goes back to the model; at the start it is the blank.
  EXPECT_THAT(joint.targets, ElementsAre(target(kBlank), target(kBlank), target(kThe), target(kThe), target(kCot),
                                         target(kLin), target(kLin)));
}

TEST(TdtGreedyDecode, ConfidenceIsTheLogSoftmaxOverTheTokenScores) {
  ScriptedJoint joint;
  joint.script = {{{0, 0}, {.tokens = {{kThe, 4.0f}, {kCot, 2.0f}}, .duration = 1}}};
  auto words = decode(joint, 1);
  ASSERT_TRUE(words);
  ASSERT_EQ(words->size(), 1u);
  // Eight token scores: 4, 2 and six zeros; the duration scores do not enter.
  const double expected = 4.0 - std::log(std::exp(4.0) + std::exp(2.0) + 6.0);
  EXPECT_NEAR(*(*words)[0].confidence, expected, 1e-6);
}

TEST(TdtGreedyDecode, TakesAtMostTenTokensAtOneFrame) {
  ScriptedJoint joint;
  joint.fallback = {.tokens = {{kS, 5}}, .duration = 0};
  auto words = decode(joint, 3);
  ASSERT_TRUE(words);
  ASSERT_EQ(words->size(), 30u);
  for (std::size_t i = 0; i < words->size(); ++i) EXPECT_FLOAT_EQ((*words)[i].start, (i / 10) * 0.08f) << i;
}

TEST(TdtGreedyDecode, SpecialPiecesCountAndFeedBackButAreNotShown) {
  ScriptedJoint joint;
  joint.script = {{{0, 0}, {.tokens = {{kUnk, 5}}, .duration = 0}}};
  for (std::size_t k = 1; k < 10; ++k) joint.script[{0, k}] = {.tokens = {{kS, 5}}, .duration = 0};
  joint.script[{1, 10}] = {.tokens = {{kThe, 5}}, .duration = 1};
  auto words = decode(joint, 2);
  ASSERT_TRUE(words);
  // "<unk>" and nine "s" make ten at frame 0; the next step is frame 1 with the count at 10.
  EXPECT_EQ(words->size(), 10u);
  EXPECT_EQ(words->back().text, " the");
  EXPECT_EQ(joint.targets[1], target(kUnk));
}

TEST(TdtGreedyDecode, TheBoostChoosesTermPiecesWithTheModelsConfidence) {
  ScriptedJoint joint;
  joint.script = {
      {{0, 0}, {.tokens = {{kCot, 6}, {kKo, 4}}, .duration = 0}},
      {{0, 1}, {.tokens = {{kLin, 6}, {kTlin, 3}}, .duration = 1}},
  };
  const std::vector<std::string> terms = {"Kotlin"};
  const TermBoost boost = term_boost_new(terms, kTdtVocab);
  auto words = decode(joint, 1, boost);
  ASSERT_TRUE(words);
  EXPECT_THAT(tdt_texts(*words), ElementsAre(" Ko", "tlin"));
  const double sum = std::exp(6.0) + std::exp(4.0) + 6.0;
  EXPECT_NEAR(*(*words)[0].confidence, 4.0 - std::log(sum), 1e-6);
  const double sum2 = std::exp(6.0) + std::exp(3.0) + 6.0;
  EXPECT_NEAR(*(*words)[1].confidence, 3.0 - std::log(sum2), 1e-6);
  EXPECT_THAT(joint.targets, ElementsAre(target(kBlank), target(kKo)));

  ScriptedJoint plain = joint;
  plain.targets.clear();
  auto unboosted = decode(plain, 1);
  ASSERT_TRUE(unboosted);
  EXPECT_THAT(tdt_texts(*unboosted), ElementsAre(" Cot", "lin"));
}

TEST(TdtGreedyDecode, RejectsAnswersOfTheWrongSize) {
  ScriptedJoint short_scores;
  short_scores.scores = kV;
  auto words = decode(short_scores, 2);
  ASSERT_FALSE(words);
  EXPECT_EQ(words.error(), AsrError::model("decoder output of 8 values for a vocabulary of 8"));

  ScriptedJoint small_states;
  small_states.state_size = 640;
  small_states.script = {{{1, 0}, {.tokens = {{kThe, 5}}, .duration = 1}}};
  words = decode(small_states, 3);
  ASSERT_FALSE(words);
  EXPECT_EQ(words.error(), AsrError::model("decoder states of 640 and 640 values, expected 1280"));
  EXPECT_EQ(small_states.visited.size(), 2u);  // blanks at frame 0 never read the states

  auto failing = [](std::span<float>, std::int32_t, std::span<float>, std::span<float>) -> AsrResult<JointOutput> {
    return std::unexpected(AsrError::inference("the run failed"));
  };
  auto input = frames(4);
  words = tdt_greedy_decode(input, 1, kTdtVocab, kBlank, TermBoost{}, failing);
  ASSERT_FALSE(words);
  EXPECT_EQ(words.error(), AsrError::inference("the run failed"));
}

TEST(TdtGreedyDecode, NoFramesNoSteps) {
  ScriptedJoint joint;
  auto words = decode(joint, 0);
  ASSERT_TRUE(words);
  EXPECT_TRUE(words->empty());
  EXPECT_TRUE(joint.visited.empty());
}

}  // namespace
}  // namespace tavro::asr
