// The other side's questions about a finished line: must it wait for the device check and at which language
// threshold, which of the other side's languages it is in (checking now when needed), is it in a language
// neither side speaks (and dropped), may its language feed the heard-language record, and does it read as
// the Japanese of an extra pack.
//
// A line's decision is a CheckAnswer: OtherSide with its language, NotOtherSide, or NoCheck (undecided).
// Lines come as the recognizer's pieces, their text and their 16 kHz samples; a line is unsure when
// mostly_unsure_any holds for its pieces.
//
//   DeviceWait wait = needs_device_check(state, decision, words, text, samples.size());
//   if (wait.wait) check_queue_line(state, samples, wait.threshold);
//
// All on the listening thread; the predicates only read the state.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "asr/recognizer.h"
#include "engine/other_side/check_job.h"
#include "engine/other_side/reverse_check.h"

namespace tavro::engine {

inline constexpr float kStrictThreshold = 0.8f;  // a line the device must hear clearly

// DeviceWait: whether a line waits for the device check, and at which language threshold.
struct DeviceWait {
  bool wait = false;
  float threshold = 0;
  friend bool operator==(const DeviceWait&, const DeviceWait&) = default;
};

// needs_device_check: never with turns, for a found pack, for a line already the other side's or under 1 s.
// Off the CPU, unsure pieces or words, or a text that fits an extra pack's source language, wait at 0.5.
// An undecided line waits at 0.5 when nothing was heard, at 0.8 when device_check_strict holds.
DeviceWait needs_device_check(const ReverseCheck& state, const CheckAnswer& decision,
                              std::span<const asr::TimedWord> words, std::string_view text, std::uint64_t samples);

// device_check_strict: unusable pieces; on a CPU standing in for a GPU, unsure pieces; on the CPU for a pack
// into "en", a line of at least 1.5 s with fewer letter words than it lasts seconds.
bool device_check_strict(const ReverseCheck& state, std::span<const asr::TimedWord> words, float seconds);

// line_other_side_language: the other side's language of a finished line, or none. Settles an undecided
// `decision` from a reply already in for the same audio (the kept probe result used once); checks at 0.5 a
// line the session was unsure of, and at 0.8 an undecided one the strict rule flags.
std::optional<std::string> line_other_side_language(ReverseCheck& state, CheckAnswer& decision,
                                                    std::span<const asr::TimedWord> words, std::string_view text,
                                                    std::span<const float> samples);

// foreign_check_needed: whether a line may be in a language neither side speaks; `languages` lists the
// line's own language first, then the session's two.
bool foreign_check_needed(const ReverseCheck& state, std::span<const asr::TimedWord> words, std::uint64_t samples,
                          std::span<const std::string> languages);

// foreign_language_judge: a guess of at least 0.8 whose base is none of the other side's languages and none
// of `languages`.
bool foreign_language_judge(const ReverseCheck& state, const std::optional<asr::LanguageGuess>& guess,
                            std::span<const std::string> languages);

// foreign_language_check: true when the line is to be dropped as foreign. Uses the last identification on
// this thread once when it heard the same audio; else identifies the whole line here after any pending job
// (a slow GPU identification pauses checks), spending no budget and recording nothing.
bool foreign_language_check(ReverseCheck& state, std::span<const asr::TimedWord> words, std::span<const float> samples,
                            std::span<const std::string> languages);

// line_counts_for_heard: whether the line's language may be recorded as heard: not with turns, a found pack,
// under 1 s, unusable or unsure pieces, nor for a text that fits an extra pack's source language.
bool line_counts_for_heard(const ReverseCheck& state, std::span<const asr::TimedWord> words, std::string_view text,
                           std::uint64_t samples);

// line_fits_extra_japanese: the text fits the Japanese of an extra pack (text_fits_japanese); never with
// turns, a found pack, or a line already the other side's.
bool line_fits_extra_japanese(const ReverseCheck& state, const CheckAnswer& decision, std::string_view text);

}  // namespace tavro::engine
