/*
 * Looks for a place to cut a stretch, using quiet audio, gaps between words and sentence ends. The
 * rules keep no state; those that take an earlier cut return it unchanged when it was found, so
 * they can be chained. window_pause holds the window shared by cjk_pause_inside and
 * pause_cut_with_fallback, and word_gap_cut keeps the same distance from the start. Positions are
 * absolute samples while word times are seconds from the stretch start, so several rules convert
 * between the two.
 */
#include "engine/stretches/cut_points.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "asr/transcript.h"
#include "base/text.h"
#include "base/unicode.h"
#include "engine/stretches/word_confidence.h"
#include "engine/stretches/word_doubt.h"

namespace tavro::engine {
namespace {

constexpr double kRate = 16000.0;
constexpr std::uint64_t kAfterStart = 24000;        // 1.5 s
constexpr std::uint64_t kBeforeEnd = 5600;          // 0.35 s
constexpr std::uint64_t kLongPause = 8000;          // 0.5 s
constexpr std::uint64_t kShortPause = 3200;         // 0.2 s
constexpr std::uint64_t kFallbackLongest = 112000;  // 7 s
// The search for a pause reaches 0.3 s back from the cut and 1 s ahead of it.
constexpr std::uint64_t kSnapBefore = 4800;
constexpr std::uint64_t kSnapAfter = 16000;
// 0.15 s.
constexpr std::uint64_t kAfterLastWord = 2400;
constexpr std::uint64_t kSplitShortest = 48000;   // 3 s
constexpr std::uint64_t kSplitMargin = 24000;     // 1.5 s from either end
constexpr std::uint64_t kSplitPause = 6400;       // 0.4 s
constexpr std::uint64_t kSplitShortPause = 3200;  // 0.2 s, when there is no longer one

bool any_text(std::span<const asr::TimedWord> words) {
  return std::any_of(words.begin(), words.end(), [](const asr::TimedWord& word) { return asr::word_has_text(word); });
}

bool strictly_inside(const CutStretch& stretch, std::uint64_t at) {
  return at > stretch.start && at < stretch.start + stretch.length;
}

// window_pause: the quiet point of at least `least` samples in the rule window, when strictly inside.
Cut window_pause(const CutStretch& stretch, const Pauses& pauses, std::uint64_t least) {
  const std::uint64_t from = stretch.start + kAfterStart;
  const std::uint64_t end = stretch.start + stretch.length;
  // The first test keeps the unsigned subtraction from wrapping. The second needs a stretch of at
  // least 24,000 + 5,600 = 29,600 samples (1.85 s); a shorter one has no window.
  if (end < kBeforeEnd || end - kBeforeEnd < from || !pauses.quiet_point) return {};
  auto point = pauses.quiet_point(from, end - kBeforeEnd, least);
  if (!point || !strictly_inside(stretch, *point)) return {};
  return Cut{.found = true, .position = *point};
}

std::uint64_t sample_at(const CutStretch& stretch, double seconds) {
  // Negative times count as the stretch start; 1.5 s gives start + 24,000.
  return stretch.start + static_cast<std::uint64_t>(std::llround(std::max(seconds, 0.0) * kRate));
}

// word_gap_cut: the word gap by time (word_cut_point) at or before `latest` seconds, at least 1.5 s in.
Cut word_gap_cut(const CutStretch& stretch, float latest, bool punctuation) {
  // `latest` is in seconds from the stretch start, the last two arguments are absolute samples.
  const auto at = word_cut_point(stretch.words, latest, punctuation, stretch.start, stretch.start + kAfterStart);
  return at ? Cut{.found = true, .position = *at} : Cut{};
}

}  // namespace

Pauses detector_pauses(const vad::VoiceDetector& detector) {
  return Pauses{
      .quiet_point = [&detector](std::uint64_t from, std::uint64_t to,
                                 std::uint64_t least) { return vad::pause_in_range(detector, from, to, least); },
      .longest = [&detector](std::uint64_t from,
                             std::uint64_t to) { return vad::longest_pause_between(detector, from, to); },
  };
}

bool is_cjk_code(std::string_view code) {
  // Without a separator the whole code is compared. Case matters: "ko-KR" passes, "KO" does not.
  const std::string_view head = code.substr(0, code.find_first_of("-_"));
  return head == "ko" || head == "zh" || head == "ja" || head == "yue";
}

Cut cjk_pause_inside(std::string_view language, const CutStretch& stretch, const Pauses& pauses) {
  if (!is_cjk_code(language) || !any_text(stretch.words)) return {};
  return window_pause(stretch, pauses, kLongPause);
}

Cut pause_cut_with_fallback(Cut earlier, bool streaming, const CutStretch& stretch, const Pauses& pauses) {
  if (earlier.found) return earlier;
  if (!streaming || !any_text(stretch.words)) return {};
  const std::uint64_t end = stretch.start + stretch.length;
  if (end < kBeforeEnd || end - kBeforeEnd < stretch.start + kAfterStart) return {};
  if (Cut cut = window_pause(stretch, pauses, kLongPause); cut.found) return cut;
  // Below 7 s only a long pause may cut; from there on the weaker signs are tried in turn, a short
  // pause before any word gap.
  if (stretch.length < kFallbackLongest) return {};
  if (Cut cut = window_pause(stretch, pauses, kShortPause); cut.found) return cut;
  // Keeps the gap out of the last second: a stretch of 112,000 samples gives 7 - 1 = 6 s.
  const auto latest = static_cast<float>(static_cast<double>(stretch.length) / kRate - 1.0);
  if (Cut cut = word_gap_cut(stretch, latest, true); cut.found) return cut;
  return word_gap_cut(stretch, latest, false);
}

Cut cut_at_word_boundary(Cut candidate, const CutStretch& stretch) {
  if (!candidate.found) return candidate;
  // A position before the stretch counts as time 0 instead of wrapping.
  const double at = candidate.position > stretch.start ? static_cast<double>(candidate.position - stretch.start) : 0.0;
  const auto split = token_split_at(stretch.words, static_cast<float>(at / kRate),
                                    static_cast<float>(static_cast<double>(stretch.length) / kRate));
  // The split test can only withdraw a cut, as a candidate that was not found has already
  // returned.
  candidate.found = split.split;
  return candidate;
}

bool pause_at_word_split(const CutStretch& stretch, const Pauses& pauses) {
  // The shortest length equals both margins together, so `to` below is never less than `from`.
  if (stretch.length < kSplitShortest || !pauses.quiet_point) return false;
  const std::uint64_t from = stretch.start + kSplitMargin;
  const std::uint64_t to = stretch.start + stretch.length - kSplitMargin;
  std::optional<std::uint64_t> pause = pauses.quiet_point(from, to, kSplitPause);
  if (!pause) pause = pauses.quiet_point(from, to, kSplitShortPause);
  if (!pause || *pause < stretch.start) return false;
  const double at = static_cast<double>(*pause - stretch.start) / kRate;
  return token_split_at(stretch.words, static_cast<float>(at),
                        static_cast<float>(static_cast<double>(stretch.length) / kRate))
      .split;
}

Cut cjk_pause_cut(Cut earlier, const OtherSideCut& side, const CutStretch& stretch, const Pauses& pauses) {
  if (earlier.found) return earlier;
  if (side.split_pending || !side.check_ready || side.music || side.mic_lent || !side.words_unsure) return {};
  // The language asked about is the other side's, not that of the stretch.
  return cjk_pause_inside(side.language, stretch, pauses);
}

std::uint64_t snap_cut_to_pause(const CutStretch& stretch, std::uint64_t cut, bool snap, const Pauses& pauses) {
  if (!snap || !pauses.longest) return cut;
  const std::uint64_t end = stretch.start + stretch.length;
  // A cut below 4,800 would wrap when the margin is subtracted, so the search then begins at the
  // stretch start.
  const std::uint64_t from = std::max(stretch.start, cut >= kSnapBefore ? cut - kSnapBefore : 0);
  const std::uint64_t to = std::min(end, cut + kSnapAfter);
  auto pause = pauses.longest(from, to);
  if (!pause) return cut;
  // A quiet run that only overlaps the range may have its middle outside the stretch, hence the
  // clamp. The inner max keeps the upper bound from falling below the lower one when the stretch
  // is empty, which std::clamp does not allow.
  return std::clamp(*pause, stretch.start + 1, std::max(end, stretch.start + 1));
}

Cut sentence_cut_by_words(const CutStretch& stretch, std::string_view language, std::uint64_t position) {
  const auto& words = stretch.words;
  const std::uint64_t end = stretch.start + stretch.length;
  if (position <= stretch.start || position > end || words.empty()) return {};
  const double at = static_cast<double>(position - stretch.start) / kRate;
  // Becomes the number of words that start before the position, and so the index of the first word
  // after it. The scan stops at the first later start, so the words must be in time order.
  std::size_t i = 0;
  while (i < words.size() && words[i].start < at) ++i;
  if (i == 0 || !any_text(words.first(i))) return {};

  const std::string_view last = base::trim(words[i - 1].text);
  bool ends = false;
  if (last.ends_with("。") || last.ends_with("！") || last.ends_with("？")) {
    // A full-width mark counts even when attached to a word. An ASCII mark must be a token without
    // text of its own, so "Dr." as one token does not end a sentence.
    ends = true;
  } else if (!last.empty() && (last.back() == '.' || last.back() == '!' || last.back() == '?') &&
             !asr::word_has_text(words[i - 1])) {
    ends = true;
  } else {
    ends = is_cjk_code(language);
  }
  if (!ends) return {};

  std::uint64_t cut = position + kAfterLastWord;
  if (i < words.size()) {
    const std::uint64_t next = sample_at(stretch, words[i].start);
    // Halfway to the next word: with position 32,000 and that word at 40,000, the cut is 36,000.
    // The comparison keeps the unsigned difference from wrapping.
    cut = next <= position ? position : position + (next - position) / 2;
  }
  return Cut{.found = true, .position = std::min(cut, end), .word_index = i};
}

}  // namespace tavro::engine
