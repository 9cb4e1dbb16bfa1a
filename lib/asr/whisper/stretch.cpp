/*
 * Holds the stateless arithmetic around decoding one stretch of audio. window_frames sizes the
 * encoder window, and its result is the `frames` argument that feature_crop cuts the features to.
 * speech_end_seconds and is_silent read the samples directly and share the kSilence level.
 * misled_check judges a first decode, while pick_language and previous_sentence_text deal with the
 * language and the text that goes into a prompt.
 */
#include "asr/whisper/stretch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "asr/whisper/rules.h"
#include "audio/level.h"
#include "base/text.h"
#include "base/unicode.h"

namespace tavro::asr {
namespace {

// 20 ms at 16 kHz.
constexpr std::size_t kLevelFrame = 320;
constexpr float kSilence = 0.001f;

}  // namespace

std::size_t window_frames(std::size_t samples) {
  const double a = static_cast<double>(std::min(samples, kWhisperWindowSamples)) / kSampleRate;
  // For 9.5 s, (9.5 + 1) / 2 = 5.25 rounds up to 6, which gives 12 s and 1200 frames.
  const double w = std::max(10.0, 2.0 * std::ceil((a + 1.0) / 2.0));
  return static_cast<std::size_t>(100.0 * std::min(30.0, w));
}

FeatureCrop feature_crop(std::int64_t feature_frames, std::size_t frames, std::size_t table_rows) {
  const auto available = static_cast<std::size_t>(std::max<std::int64_t>(feature_frames, 0));
  const std::size_t k = std::min(available, frames);
  // Clearing the lowest bit makes the count even: 999 frames become 998, with 499 positions.
  return {.frames = k & ~std::size_t{1}, .positions = std::min(table_rows, k / 2)};
}

float speech_end_seconds(std::span<const float> samples) {
  const std::size_t n = samples.size();
  std::vector<float> levels;
  levels.reserve(n / kLevelFrame + 1);
  for (std::size_t at = 0; at < n; at += kLevelFrame) {
    levels.push_back(audio::rms(samples.subspan(at, std::min(kLevelFrame, n - at))));
  }
  if (levels.empty()) return 0.0f;
  std::vector<float> sorted = levels;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t k = sorted.size();
  // For k of at least 1, 95k / 100 stays below k, so the index is in range; the empty case has
  // returned above.
  const float p95 = sorted[95 * k / 100];
  const float floor_level = 4.0f * sorted[k / 20];
  // The floor level is held between p95 / 30 and p95 / 10. With p95 = 0.3, a quiet floor gives
  // 0.01 and a noisy one at most 0.03, so steady noise raises the threshold but cannot lift it
  // near the speech level.
  const float threshold = std::max(kSilence, std::min(p95 / 10.0f, std::max(p95 / 30.0f, floor_level)));
  std::size_t end = n;
  // The index is unsigned, so it is tested before it is decremented and the loop ends after frame
  // 0 without wrapping.
  for (std::size_t i = levels.size(); i-- > 0;) {
    if (levels[i] >= threshold) {
      end = std::min(n, (i + 1) * kLevelFrame);
      break;
    }
  }
  return static_cast<float>(end) / static_cast<float>(kSampleRate);
}

std::size_t token_budget(std::size_t samples) {
  const float seconds = static_cast<float>(samples) / static_cast<float>(kSampleRate);
  return static_cast<std::size_t>(std::ceil(12.0f * seconds)) + 24;
}

MisledVerdict misled_check(const Decoding& first, std::span<const std::uint64_t> hints,
                           std::span<const std::size_t> joins, const std::optional<PromptContext>& context,
                           std::uint64_t language, std::uint64_t timestamp_begin) {
  // A context in another language is ignored throughout: it neither makes the check apply nor
  // counts as an echo.
  const bool context_counts = context && context->language == language;
  MisledVerdict verdict;
  verdict.applies = !hints.empty() || (context_counts && !context->tokens.empty());
  if (!verdict.applies) return verdict;

  const bool copied_hints = first.tokens.size() > 2 && hint_join_copied(first.tokens, hints, joins, false);
  bool echoed = false;
  if (context_counts && context->tokens.size() > 2) {
    // A context of 3 to 5 tokens must recur whole; a longer one needs six in a row.
    echoed = contains_run(first.tokens, context->tokens, std::min<std::size_t>(6, context->tokens.size()));
  }
  const float mean = first.log_prob_sum / static_cast<float>(std::max<std::uint64_t>(first.steps, 1));
  const bool unlikely = mean < -1.0f;
  const auto text = text_tokens(first.tokens, timestamp_begin);
  const bool broken = text.empty() || !first.ended || repeats_thrice(text);

  verdict.suspect = copied_hints || echoed || unlikely || broken;
  // Copied hints or a low mean ask for a new decode but do not set `misled` by themselves; an echo
  // or a broken decode does both.
  verdict.misled = verdict.suspect && (echoed || broken);
  return verdict;
}

std::optional<LanguageGuess> pick_language(std::span<const float> logits, std::span<const LanguageToken> languages,
                                           std::span<const std::string> allowed) {
  std::vector<std::pair<const LanguageToken*, float>> candidates;
  for (const LanguageToken& language : languages) {
    if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), language.code) == allowed.end()) continue;
    // A language without a logit stays a candidate, so a list made up only of such languages ends
    // at the finite check below.
    const float logit = language.id < logits.size() ? logits[static_cast<std::size_t>(language.id)]
                                                    : -std::numeric_limits<float>::infinity();
    candidates.emplace_back(&language, logit);
  }
  if (candidates.empty()) return std::nullopt;
  // max_element returns the first of equal maxima, so with `languages` ascending by id the lowest
  // id wins a tie.
  const auto best = std::max_element(candidates.begin(), candidates.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  const float m = best->second;
  if (!std::isfinite(m)) return std::nullopt;
  double sum = 0;
  // Subtracting the maximum keeps each exponent at or below 0, so exp cannot overflow, and the
  // best candidate adds exactly 1. The probability is relative to the candidates, not to all
  // logits.
  for (const auto& candidate : candidates) sum += std::exp(static_cast<double>(candidate.second) - m);
  return LanguageGuess{.code = best->first->code, .probability = static_cast<float>(1.0 / sum)};
}

std::optional<std::string> previous_sentence_text(std::string_view text, std::string_view base) {
  const std::string_view trimmed = tavro::base::trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  std::string out = " " + std::string(trimmed);
  const char32_t last = base::last_code_point(trimmed).value;
  static constexpr std::u32string_view kEndMarks = U".!?\u3002\uFF01\uFF1F";
  if (kEndMarks.find(last) == std::u32string_view::npos) {
    out += (base == "ja" || base == "zh" || base == "yue") ? "\u3002" : ".";
  }
  return out;
}

bool is_silent(std::span<const float> samples) {
  // A NaN sample fails the comparison, so it makes the stretch not silent.
  return std::all_of(samples.begin(), samples.end(), [](float s) { return std::fabs(s) < kSilence; });
}

}  // namespace tavro::asr
