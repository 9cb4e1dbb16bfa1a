// Drawing one code from a row of logits: top 50 at temperature 0.9 with the set's own generator, and the talker's
// mask and repetition penalty applied before its draw.
//
//   logits_mask(logits);                    // control codes out, the end code kept
//   logits_penalise(logits, history);       // every code already drawn, once
//   std::int64_t code = code_sample(logits, set.random_state);
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tavro::speech {

// The end-of-speech code: drawing it ends a line.
inline constexpr std::int64_t kEndCode = 2150;
// Codes of every codebook; the talker's logits above these are control codes.
inline constexpr std::size_t kAudioCodes = 2048;
inline constexpr std::size_t kSampleTop = 50;
inline constexpr float kSampleTemperature = 0.9f;
inline constexpr float kRepetitionPenalty = 1.05f;

// splitmix64_next: advances `state` by one step of splitmix64 and gives a uniform number in [0, 1) of 53 bits.
double splitmix64_next(std::uint64_t& state);

// CandidateOrder: how the candidates are put in order: the whole list sorted, or only the first 50 selected and
// sorted. Both keep the same candidates in the same order, ties aside.
enum class CandidateOrder { FullSort, TopSelect };

// code_candidates: the indices of the row's finite values, largest first (32-bit total order), at most 50. With
// 20 or fewer finite values equal ones stay in index order.
std::vector<std::size_t> code_candidates(std::span<const float> row, CandidateOrder order = CandidateOrder::TopSelect);

// code_sample: one index of `row` drawn among code_candidates with weights exp((value − best) / 0.9), advancing
// `state` once; 0 without advancing it when the row has no finite value.
std::int64_t code_sample(std::span<const float> row, std::uint64_t& state,
                         CandidateOrder order = CandidateOrder::TopSelect);

// logits_mask: every logit from 2048 on becomes −∞ except the end code's.
void logits_mask(std::span<float> logits);

// logits_penalise: for every distinct code of `history` inside the row, a negative logit is multiplied by 1.05,
// any other divided by 1.05.
void logits_penalise(std::span<float> logits, std::span<const std::int64_t> history);

}  // namespace tavro::speech
