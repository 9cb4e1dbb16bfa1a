/*
 * Judges a recognizer's word pieces by their scores, their text and their timing, and finds the
 * times where an utterance may be trimmed or cut. The doubt questions build on the counts of
 * word_confidence.h and add a stricter threshold for English. The language questions join the
 * pieces into one text and pass it to the asr language checks. The edge search instead groups the
 * pieces into words with a start and a lowest score, then looks for sure words from both ends. No
 * state is kept between calls.
 */
#include "engine/stretches/word_doubt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "asr/language_fit.h"
#include "asr/transcript.h"
#include "base/text.h"
#include "base/unicode.h"
#include "engine/stretches/word_confidence.h"

namespace tavro::engine {
namespace {

constexpr float kDoubtUnsure = -0.5f;
constexpr float kEnglishUnsure = -0.2f;

bool is_english(std::string_view language) { return language == "en"; }

// No separator is added, since a piece that starts a word brings its own leading space.
std::string joined(std::span<const asr::TimedWord> pieces) {
  std::string text;
  for (const asr::TimedWord& piece : pieces) text += piece.text;
  return text;
}

bool any_text(std::span<const asr::TimedWord> pieces) {
  return std::any_of(pieces.begin(), pieces.end(),
                     [](const asr::TimedWord& piece) { return asr::word_has_text(piece); });
}

// Digits alone do not count here, so "1" has no letter while "b2" does. Invalid bytes are stepped
// over, and a code point of size 0 ends the loop, which could not advance otherwise.
bool has_letter(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    if (cp.size == 0) break;
    if (cp.valid && base::is_alphabetic(cp.value)) return true;
    at += cp.size;
  }
  return false;
}

// reads_as_another: the joined text reads as one of the listed languages other than the expected one.
bool reads_as_another(const std::string& text, std::string_view expected) {
  static constexpr std::array<std::string_view, 5> kCodes{"en", "ko", "es", "zh", "ja"};
  // Reduced to its base so that a regional form of the expected language is not reported as
  // another one.
  const std::string base = asr::language_base(expected);
  return std::any_of(kCodes.begin(), kCodes.end(),
                     [&](std::string_view code) { return code != base && asr::reads_as_language(text, code); });
}

// TimedScore: one word of sure_stretch_edge: its start and its lowest score.
struct TimedScore {
  float start = 0;
  float score = 0;
};

// Groups pieces into words, each with the start of its first piece that has text and the lowest
// score among such pieces. A word without text leaves `current` empty and is dropped.
std::vector<TimedScore> scored_words(std::span<const asr::TimedWord> pieces) {
  std::vector<TimedScore> words;
  std::optional<TimedScore> current;
  auto close = [&] {
    if (current) words.push_back(*current);
    current.reset();
  };
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const asr::TimedWord& piece = pieces[i];
    // Must run before the text check below, so that a piece such as " ." still ends the word
    // before it.
    if (i > 0 && piece.text.starts_with(' ')) close();
    if (!asr::word_has_text(piece)) continue;
    // A missing score becomes 0, the log-probability of certainty, so unscored words count as
    // sure.
    const float score = piece.confidence ? *piece.confidence : 0.0f;
    if (!current) {
      current = TimedScore{.start = piece.start, .score = score};
    } else if (score < current->score) {
      current->score = score;
    }
  }
  close();
  return words;
}

bool sure(const TimedScore& word) { return word.score >= kDoubtUnsure; }

// Whole-number arithmetic keeps the limit exact: two sure of three pass, as 6 >= 6. An empty span
// would pass too, but both callers include at least the sure word they found.
bool two_thirds_sure(std::span<const TimedScore> words) {
  const auto count = static_cast<std::size_t>(std::count_if(words.begin(), words.end(), sure));
  return 3 * count >= 2 * words.size();
}

bool ends_with_pause_mark(std::string_view text) {
  static constexpr std::array<std::string_view, 8> kMarks{",", ";", ":", "…", "、", "，", "：", "；"};
  return std::any_of(kMarks.begin(), kMarks.end(), [&](std::string_view mark) { return text.ends_with(mark); });
}

}  // namespace

bool mostly_unsure(std::span<const asr::TimedWord> pieces, std::string_view language) {
  if (mostly_unsure_tokens(pieces) || mostly_unsure_words(pieces, kDoubtUnsure)) return true;
  if (!is_english(language)) return false;
  const WordDoubt doubt = unsure_word_count(pieces, kEnglishUnsure);
  if (doubt.words > 2) return false;
  // With one or two words a single unsure one is enough (3 >= 2). The check for at least one word
  // matters because 0 >= 0 would otherwise call an empty text unsure.
  return doubt.words >= 1 && 3 * doubt.unsure >= doubt.words;
}

bool device_words_doubtful(std::span<const asr::TimedWord> pieces, std::string_view language, std::uint64_t samples) {
  if (!is_english(language)) return mostly_unsure_tokens(pieces) || mostly_unsure_words(pieces, kDoubtUnsure);
  if (mostly_unsure_tokens(pieces)) return true;
  const WordDoubt doubt = unsure_word_count(pieces, kEnglishUnsure);
  // Unlike mostly_unsure, there is no upper limit on the words: scores of -0.3, -0.1 and -0.1 are
  // doubtful here (3 >= 3) but not there.
  if (doubt.words >= 1 && 3 * doubt.unsure >= doubt.words) return true;
  return asr::too_few_words(joined(pieces), static_cast<std::size_t>(samples));
}

bool english_too_thin(const runtime::Accelerator& accelerator, const OtherSidePack& pack,
                      std::span<const asr::TimedWord> pieces, float seconds) {
  // The negated comparison also turns away a NaN length.
  if (runtime::is_gpu(accelerator) || !is_english(pack.pack.target) || !(seconds >= 1.5f)) return false;
  return static_cast<float>(letter_word_count(pieces)) < seconds;
}

bool nothing_heard(std::span<const asr::TimedWord> pieces, float seconds) {
  return seconds >= 3.0f && !any_text(pieces);
}

bool heard_in_other_language(std::span<const asr::TimedWord> pieces, std::string_view expected) {
  if (asr::is_cjk_language(expected)) return false;
  const std::string text = joined(pieces);
  const std::vector<std::string> words = letter_words(text);
  const auto foreign = std::count_if(words.begin(), words.end(),
                                     [](const std::string& word) { return asr::has_non_latin_letters(word); });
  // Exactly half is not enough, and a text without letter words gives 0 > 0, which is false, and
  // goes on to the reading check.
  if (2 * static_cast<std::size_t>(foreign) > words.size()) return true;
  return reads_as_another(text, expected);
}

bool heard_in_other_language_strict(std::span<const asr::TimedWord> pieces, std::string_view expected) {
  if (asr::is_cjk_language(expected)) return false;
  const std::string text = joined(pieces);
  if (asr::has_non_latin_letters(text)) return true;
  if (asr::reads_as_english_instead(text, asr::language_base(expected))) return true;
  return reads_as_another(text, expected);
}

std::vector<std::string> letter_words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  auto close = [&] {
    // The word is kept whole, with any digits and punctuation attached to it.
    if (has_letter(word)) words.push_back(word);
    word.clear();
  };
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    if (cp.size == 0) break;
    if (cp.valid && base::is_white_space(cp.value)) {
      close();
    } else {
      word.append(text.substr(at, cp.size));
    }
    at += cp.size;
  }
  // The last word has no white space after it to close it.
  close();
  return words;
}

// Tries the leading edge first and falls back to the trailing one. With " we" at 1.60 s the
// leading time is 1.48, under 1.5. If the last sure word starts at 2.0 in 4 s of audio, the edge
// is 2.4, leaving 1.6 s.
SureEdge sure_stretch_edge(std::span<const asr::TimedWord> pieces, float audio_seconds) {
  const std::vector<TimedScore> words = scored_words(pieces);
  const std::span<const TimedScore> all(words);
  SureEdge edge;
  const auto first = std::find_if(words.begin(), words.end(), sure);
  if (first != words.end()) {
    edge.time = first->start - 0.12f;
    const auto k = static_cast<std::size_t>(first - words.begin());
    if (edge.time >= 1.5f && two_thirds_sure(all.subspan(k))) return {true, edge.time};
  }
  const auto last = std::find_if(words.rbegin(), words.rend(), sure);
  if (last != words.rend()) {
    edge.time = last->start + 0.4f;
    const auto m = static_cast<std::size_t>(words.rend() - last);  // words up to and including the last sure one
    if (audio_seconds - edge.time >= 1.5f && two_thirds_sure(all.first(m))) return {true, edge.time};
  }
  // `time` may still hold a rejected candidate here, so callers must look at `found` first.
  return edge;
}

std::optional<std::uint64_t> word_cut_point(std::span<const asr::TimedWord> pieces, float latest, bool punctuation,
                                            std::uint64_t first_sample, std::uint64_t earliest) {
  // Stops at index 1 because a cut needs a previous piece; lists of no or one piece give no cut.
  for (std::size_t i = pieces.size(); i-- > 1;) {
    const asr::TimedWord& previous = pieces[i - 1];
    const asr::TimedWord& piece = pieces[i];
    if (!piece.text.starts_with(' ') || !(piece.start <= latest)) continue;
    if (punctuation && !ends_with_pause_mark(previous.text)) continue;
    // A NaN start gives 0 (max keeps its first argument); a huge offset saturates.
    const double middle = std::max(0.0, (static_cast<double>(previous.start) + static_cast<double>(piece.start)) / 2.0);
    // Starts of 2.0 and 3.0 s have their middle at 2.5 s, which is sample 40000 after
    // `first_sample`.
    const double offset = std::floor(middle * 16000.0);
    const double room = static_cast<double>(std::numeric_limits<std::uint64_t>::max() - first_sample);
    // The comparison comes before the conversion because casting a double too large for the
    // integer type is undefined, and the sum could wrap around.
    const std::uint64_t cut =
        offset >= room ? std::numeric_limits<std::uint64_t>::max() : first_sample + static_cast<std::uint64_t>(offset);
    // A cut that falls too early does not end the search; the loop goes on to the word start
    // before it.
    if (cut >= earliest) return cut;
  }
  return std::nullopt;
}

}  // namespace tavro::engine
