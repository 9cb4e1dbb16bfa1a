/*
 * Turns a row of logits into one drawn code. The mask and the penalty edit the row in place;
 * code_sample then ranks the finite values through code_candidates and walks their weights with
 * one number from splitmix64_next. The caller's generator word is the only state kept between
 * draws.
 */
#include "speech/korean/sample.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>

namespace tavro::speech {
namespace {

// Up to this many candidates keep index order among equal values.
constexpr std::size_t kStableUpTo = 20;

}  // namespace

double splitmix64_next(std::uint64_t& state) {
  state += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z = z ^ (z >> 31);
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

std::vector<std::size_t> code_candidates(std::span<const float> row, CandidateOrder order) {
  std::vector<std::size_t> candidates;
  candidates.reserve(row.size());
  for (std::size_t i = 0; i < row.size(); ++i) {
    // Drops NaN and both infinities, which is how codes masked to −∞ stay out of the draw.
    if (std::isfinite(row[i])) candidates.push_back(i);
  }
  const auto larger = [row](std::size_t a, std::size_t b) {
    return std::strong_order(row[a], row[b]) == std::strong_ordering::greater;
  };
  if (candidates.size() <= kStableUpTo) {
    std::stable_sort(candidates.begin(), candidates.end(), larger);
  } else if (order == CandidateOrder::FullSort) {
    std::sort(candidates.begin(), candidates.end(), larger);
  } else {
    // With 21 to 49 candidates the minimum keeps the middle iterator from passing the end.
    const auto top = candidates.begin() + static_cast<std::ptrdiff_t>(std::min(kSampleTop, candidates.size()));
    std::partial_sort(candidates.begin(), top, candidates.end(), larger);
  }
  if (candidates.size() > kSampleTop) candidates.resize(kSampleTop);
  return candidates;
}

std::int64_t code_sample(std::span<const float> row, std::uint64_t& state, CandidateOrder order) {
  const std::vector<std::size_t> candidates = code_candidates(row, order);
  if (candidates.empty()) return 0;
  const float best = row[candidates.front()];
  double weights[kSampleTop];
  double sum = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    // The best candidate gets exp(0) = 1 and the others at most 1, so the sum stays between 1 and
    // 50 however large the logits are.
    const float scaled = (row[candidates[i]] - best) / kSampleTemperature;
    weights[i] = std::exp(static_cast<double>(scaled));
    sum += weights[i];
  }
  double target = splitmix64_next(state) * sum;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    target -= weights[i];
    if (target <= 0) return static_cast<std::int64_t>(candidates[i]);
  }
  // Reached when rounding in the subtractions leaves target just above zero.
  return static_cast<std::int64_t>(candidates.back());
}

void logits_mask(std::span<float> logits) {
  for (std::size_t i = kAudioCodes; i < logits.size(); ++i) {
    if (i != static_cast<std::size_t>(kEndCode)) logits[i] = -std::numeric_limits<float>::infinity();
  }
}

void logits_penalise(std::span<float> logits, std::span<const std::int64_t> history) {
  std::vector<bool> seen(logits.size(), false);
  for (std::int64_t code : history) {
    // The sign is tested before the cast and the range before seen is indexed.
    if (code < 0 || static_cast<std::size_t>(code) >= logits.size() || seen[static_cast<std::size_t>(code)]) continue;
    seen[static_cast<std::size_t>(code)] = true;
    float& logit = logits[static_cast<std::size_t>(code)];
    // Both branches lower the logit: −2 becomes −2.1 and 2 about 1.905. Dividing a negative one
    // would raise it.
    logit = logit < 0 ? logit * kRepetitionPenalty : logit / kRepetitionPenalty;
  }
}

}  // namespace tavro::speech
