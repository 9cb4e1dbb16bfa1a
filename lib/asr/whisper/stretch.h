// The arithmetic of decoding one stretch of at most 30 s, apart from the models: how much of the encoder's
// window a stretch needs, where its speech ends, how many tokens it may take, whether the previous-sentence
// prompt misled the first decode, which language a detection step names, and how the previous sentence is
// written before it is encoded. "asr/whisper/whisper.h" runs them around the encoder and decoder.
//
//   const std::size_t frames = tavro::asr::window_frames(samples.size());      // 1000 for 3.2 s
//   auto end = tavro::asr::speech_end_seconds(samples);                          // where the voice stops
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asr/recognizer.h"
#include "asr/whisper/decode.h"
#include "asr/whisper/tokens.h"

namespace tavro::asr {

inline constexpr std::size_t kWhisperWindowSamples = 480000;  // 30 s
inline constexpr std::size_t kWhisperFrames = 3000;           // feature frames of a whole window
inline constexpr std::size_t kWhisperPositions = 1500;        // encoder positions of a whole window
inline constexpr std::size_t kContextTokens = 64;             // the previous sentence keeps its last 64 tokens

// window_frames: F, the feature frames a shortened encoder hears for `samples`: with a = min(n, 480000) / 16000
// seconds, 100 × min(30, max(10, 2 × ceil((a + 1) / 2))): an even number of seconds from 10 to 30 covering the
// stretch with a second to spare.
std::size_t window_frames(std::size_t samples);

// FeatureCrop: what a shortened encoder is given of features of T frames.
struct FeatureCrop {
  std::size_t frames = 0;     // M: k = min(max(T, 0), F) rounded down to an even number
  std::size_t positions = 0;  // min(table rows, floor(k / 2)) rows of the positional table

  friend bool operator==(const FeatureCrop&, const FeatureCrop&) = default;
};

// feature_crop: the crop of features with `feature_frames` frames for a window of `frames` (window_frames).
FeatureCrop feature_crop(std::int64_t feature_frames, std::size_t frames, std::size_t table_rows);

// speech_end_seconds: where speech ends in `samples`, in seconds: the levels are the root mean square of each
// 320-sample frame (the last may be shorter); with k frames sorted, p95 = sorted[floor(95k / 100)] and floor
// level = 4 × sorted[floor(k / 20)]; threshold = max(0.001, min(p95 / 10, max(p95 / 30, floor level))); the
// last frame at or above it ends speech at min(n, (index + 1) × 320) samples, n when none does.
float speech_end_seconds(std::span<const float> samples);

// token_budget: ceil(12 × s) + 24 tokens for a stretch of s = n / 16000 seconds (32-bit float).
std::size_t token_budget(std::size_t samples);

// MisledVerdict: the check of a first decode that had a prompt.
struct MisledVerdict {
  bool applies = false;  // there were hints, or an earlier sentence in the current language
  bool suspect = false;  // decode again without the prompt
  bool misled = false;   // the bit for the misled history

  friend bool operator==(const MisledVerdict&, const MisledVerdict&) = default;
};

// misled_check: whether `first` was led astray. It applies when `hints` is not empty or `context` is in
// `language` with at least one token. Suspect when (a) it has more than 2 tokens and copied the hints across a
// join; (b) the context (in `language`, more than 2 tokens) has min(6, its length) consecutive tokens that occur
// in it; (c) its mean log-probability (sum / max(steps, 1)) is below -1; (d) it has no text token, did not end by
// itself, or its text repeats thrice. Misled: (b), or else (d); false when not suspect.
MisledVerdict misled_check(const Decoding& first, std::span<const std::uint64_t> hints,
                           std::span<const std::size_t> joins, const std::optional<PromptContext>& context,
                           std::uint64_t language, std::uint64_t timestamp_begin);

// push_misled: the history `history` with `bit` shifted in at the low end (the oldest falls out at the top).
constexpr std::uint8_t push_misled(std::uint8_t history, bool bit) {
  return static_cast<std::uint8_t>((history << 1) | (bit ? 1 : 0));
}

// pick_language: of `languages` (ascending by id) those `allowed` names (all when it is empty), the first whose
// logit is the largest, with p = 1 / sum(exp(logit − max)) over them; none without candidates or when the
// largest logit is not finite. Ids beyond the logits count as minus infinity.
std::optional<LanguageGuess> pick_language(std::span<const float> logits, std::span<const LanguageToken> languages,
                                           std::span<const std::string> allowed);

// previous_sentence_text: " " + the text without surrounding white space + an end mark: none when it already
// ends in one of ".!?。！？", "。" for the bases "ja", "zh" and "yue", else "."; none for a blank text.
std::optional<std::string> previous_sentence_text(std::string_view text, std::string_view base);

// is_silent: whether every sample's absolute value is below 0.001 (also for no samples).
bool is_silent(std::span<const float> samples);

}  // namespace tavro::asr
