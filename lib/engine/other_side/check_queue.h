// Queued checks: finished lines that wait for the other side's check before they are emitted, and cloud
// sentences whose language the cloud named, which the device transcribes again to judge the cloud's words.
// Items go to the check thread one job at a time (held lines joined into one stretch of at most 28 s), or are
// checked on the listening thread when that thread is missing; their outcomes are taken by id.
//
//   std::uint64_t id = check_queue_line(state, samples, 0.8f);
//   for (CheckOutcome& outcome : check_outcomes_take(state, /*final=*/true)) pair_with_line(outcome);
//
// The listening thread calls all of these.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asr/recognizer.h"
#include "engine/other_side/check_job.h"
#include "engine/other_side/records.h"
#include "engine/other_side/reverse_check.h"

namespace tavro::engine {

inline constexpr std::size_t kLongLine = 48000;        // 3 s: a line this long may be joined at any threshold
inline constexpr std::size_t kJoinGap = 8000;          // 0.5 s of silence between joined lines
inline constexpr std::size_t kJoinedMost = 448000;     // 28 s: a joined job holds at most this, gaps included
inline constexpr std::size_t kNamedSentence = 304000;  // 19 s: a named sentence is padded with zeros to this

// check_queue_sentence: queues a cloud sentence with the language the cloud named and the cloud's words.
std::uint64_t check_queue_sentence(ReverseCheck& state, std::string named, std::vector<asr::TimedWord> cloud_words,
                                   std::span<const float> samples);

// check_queue_line: queues a finished line at its language threshold; the held line's id when it is the held
// line's final version with the same audio and threshold (the held id is dropped otherwise).
std::uint64_t check_queue_line(ReverseCheck& state, std::span<const float> samples, float threshold);

// check_hold: queues a line early and holds it, only on a CPU that stands in for a GPU, without turns, for a
// listed pack, with nothing out, nothing queued and nothing held.
bool check_hold(ReverseCheck& state, std::span<const float> samples, float threshold);

// check_next: starts the next job when none is out and the thread was not found gone.
void check_next(ReverseCheck& state);

// JudgedSentence: the verdict on a cloud sentence and the words it keeps.
struct JudgedSentence {
  CheckVerdict verdict;
  std::vector<asr::TimedWord> words;
};

// sentence_judge: the device's result against the cloud's words.
JudgedSentence sentence_judge(const CheckResult& result, std::vector<asr::TimedWord> cloud_words);

// sentence_log_line: "a sentence Boost named {named}, handed over on the CPU: {verdict}", with `named` cut to
// its letters, digits, "-" and "_" (at most 35).
std::string sentence_log_line(std::string_view named, const CheckVerdict& verdict);
// sentence_log_line: the same line with another status ("checked on the GPU", "not checked").
std::string sentence_log_line(std::string_view named, std::string_view status, const CheckVerdict& verdict);

// sentence_results_apply: turns the results of a job into outcomes, pairing ids and results in order.
void sentence_results_apply(ReverseCheck& state, std::span<const std::uint64_t> ids, std::vector<CheckResult> results);

// sentence_hand_over: gives up on one item: a sentence keeps the cloud's words ("the device's pass failed"),
// a line is NotOtherSide.
CheckOutcome sentence_hand_over(ReverseCheck& state, std::uint64_t id);

// check_outcomes_take: the outcomes ready now. `final`: the line must be decided now, so every queued item is
// seen through first. Outcomes of the held line wait; those of dropped ids are thrown away.
std::vector<CheckOutcome> check_outcomes_take(ReverseCheck& state, bool final);

}  // namespace tavro::engine
