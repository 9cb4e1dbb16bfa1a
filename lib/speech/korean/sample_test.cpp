#include "speech/korean/sample.h"

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

using ::testing::ElementsAre;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Splitmix64, FollowsTheReferenceSequence) {
  std::uint64_t state = 0;
  const double u = splitmix64_next(state);
  EXPECT_EQ(state, 0x9E3779B97F4A7C15ULL);
  EXPECT_EQ(u, static_cast<double>(0xE220A8397B1DCDAFULL >> 11) * 0x1.0p-53);  // splitmix64's first output
  splitmix64_next(state);
  EXPECT_EQ(state, 2 * 0x9E3779B97F4A7C15ULL);
}

TEST(CodeSample, OnlyFiniteValuesAreCandidates) {
  std::uint64_t state = 7;
  const std::vector<float> none = {-kInf, -kInf, kNaN};
  EXPECT_EQ(code_sample(none, state), 0);
  EXPECT_EQ(state, 7u) << "no draw without candidates";
  const std::vector<float> one = {kNaN, -kInf, -3.0f, kInf};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(code_sample(one, state), 2);
  EXPECT_NE(state, 7u);
}

// Weights exp((value − best) / 0.9) walked in order with splitmix64's number: equal values split the draw evenly.
TEST(CodeSample, DrawsExactlyAsTheWalkSays) {
  // From state 0 the number is about 0.883: of two equal candidates the walk passes the first (weight 1 of 2).
  std::uint64_t state = 0;
  EXPECT_EQ(code_sample(std::vector<float>{5, 5}, state), 1);
  // Over many draws of three equal candidates each comes about a third of the time.
  std::vector<int> counts(3);
  state = 1;
  for (int i = 0; i < 3000; ++i) counts[static_cast<std::size_t>(code_sample(std::vector<float>{1, 1, 1}, state))]++;
  for (int count : counts) EXPECT_NEAR(count, 1000, 100);
  // A candidate 100 below the best never wins.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(code_sample(std::vector<float>{-100, 0, -100}, state), 1);
}

TEST(CodeCandidates, KeepTheFiftyLargestLargestFirst) {
  std::vector<float> row(3072);
  for (std::size_t i = 0; i < row.size(); ++i) row[i] = std::sin(static_cast<float>(i) * 0.37f) * 10;
  row[100] = kNaN;
  row[200] = kInf;
  const auto sorted = code_candidates(row, CandidateOrder::FullSort);
  const auto selected = code_candidates(row, CandidateOrder::TopSelect);
  ASSERT_EQ(sorted.size(), kSampleTop);
  EXPECT_EQ(sorted, selected);
  for (std::size_t i = 1; i < sorted.size(); ++i) EXPECT_GE(row[sorted[i - 1]], row[sorted[i]]);
  std::vector<float> rest;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (std::isfinite(row[i]) && std::find(sorted.begin(), sorted.end(), i) == sorted.end()) rest.push_back(row[i]);
  }
  EXPECT_LE(*std::max_element(rest.begin(), rest.end()), row[sorted.back()]);
  // Up to 20 candidates, equal values keep index order.
  EXPECT_THAT(code_candidates(std::vector<float>{1, 3, 1, 3, kNaN, 2}), ElementsAre(1, 3, 5, 0, 2));
}

TEST(LogitsMask, LeavesOnlyTheEndCodeAboveTheAudioCodes) {
  std::vector<float> logits(3072, 50.0f);
  logits_mask(logits);
  for (std::size_t i = 0; i < logits.size(); ++i) {
    if (i < kAudioCodes || i == static_cast<std::size_t>(kEndCode)) {
      EXPECT_EQ(logits[i], 50.0f) << i;
    } else {
      EXPECT_EQ(logits[i], -kInf) << i;
    }
  }
  // Control codes far above the rest: only 2150 of them can be drawn.
  std::vector<float> row(3072, 0.0f);
  for (std::size_t i = kAudioCodes; i < row.size(); ++i) row[i] = 100;
  logits_mask(row);
  std::uint64_t state = 3;
  for (int i = 0; i < 200; ++i) EXPECT_EQ(code_sample(row, state), kEndCode);
}

TEST(LogitsPenalise, EveryDistinctCodeOnce) {
  std::vector<float> logits = {-2, 2, 0, 5, 1};
  const std::int64_t history[] = {0, 1, 1, 1, 2, 9, -1};
  logits_penalise(logits, history);
  EXPECT_FLOAT_EQ(logits[0], -2.1f);
  EXPECT_NEAR(logits[1], 1.9048f, 1e-4) << "three times in the history, penalised once";
  EXPECT_EQ(logits[2], 0.0f);
  EXPECT_EQ(logits[3], 5.0f) << "not in the history";
  EXPECT_EQ(logits[4], 1.0f);
}

}  // namespace
}  // namespace tavro::speech
