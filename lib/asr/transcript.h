// Timed words as text: what the live engine does with the words a recognizer returns.
//
// An entry of a word list is often a piece of a word: an entry whose text begins with an ASCII space starts a
// new word, every other entry continues the word before it, and punctuation often comes as an entry of its own.
// These functions join such lists into display text (with the spacing rules of Chinese, Japanese and the other
// scripts written without spaces), find the last sentence end at which a line still being spoken can be
// finalised, split the text at a time, drop the words of a sentence that was already finalised, and list the
// words the recognizer was unsure of. All are pure; only the two words_end_* functions change their list.
//
//   std::vector<TimedWord> words = transcript.words;   // « Hello», «,», « world», «.», « How», « are»
//   words_text(words);                                  // "Hello, world. How are"
//   if (auto cut = words_cut_at_sentence(words, samples.size() / 16000.0, 1.5, 0.35)) {
//     finalise(words_text_upto(words, cut->count));      // "Hello, world."
//   }
//
// Character classes are Unicode properties: white space is White_Space; a letter or digit is Alphabetic or of
// the categories Nd, Nl, No; lower-casing is the full Unicode mapping.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "asr/recognizer.h"

namespace tavro::asr {

// number_unit_words: after one of these a full stop that follows a number does not end a sentence ("5. million").
inline constexpr std::array<std::string_view, 19> number_unit_words = {
    "yen",     "euro",     "euros",   "pound",    "pounds",  "cents",    "basis",    "dollar",    "dollars", "points",
    "hundred", "thousand", "million", "millions", "billion", "billions", "trillion", "trillions", "percent"};

// is_no_space_script: characters of scripts written without spaces between words: Thai and Lao, Myanmar,
// Khmer, CJK radicals to Katakana (U+2E80..U+30FF), U+3100..U+31FF, CJK extension A, CJK unified and
// compatibility ideographs, halfwidth and fullwidth forms, and U+20000..U+3FFFF. Hangul is not among them.
bool is_no_space_script(char32_t cp);

// join_word_texts: the texts of `words` concatenated, with white space kept only where it separates words: a
// white-space character survives as one ASCII space only when something has been written, it is not the last
// character, and the next character is a letter or digit or one of "$", "_", "£", "¥", "₩", "€", "₹"; and then
// not between two no-space-script characters, not between such a character and an ASCII digit (either order),
// and not after such a character that is not a letter or digit.
// « Hello», «,», « world», «.» → "Hello, world."; «東», « 京» → "東京"; «東», « a» → "東 a"; «3», « 月» → "3月".
std::string join_word_texts(std::span<const TimedWord> words);

// words_text: join_word_texts of the whole list.
std::string words_text(std::span<const TimedWord> words);

// words_text_upto: join_word_texts of the first min(n, size) entries.
std::string words_text_upto(std::span<const TimedWord> words, std::size_t n);

// SentenceCut: where a finished sentence ends: entries [0, count) form it; `time` (seconds) lies halfway
// between the start of its last entry and the start of the entry after it.
struct SentenceCut {
  std::size_t count = 0;
  float time = 0;

  friend bool operator==(const SentenceCut&, const SentenceCut&) = default;
};

// words_cut_at_sentence: the latest cut after an entry that ends a sentence (a wide terminator "。", "！", "？",
// or an entry of bare ".", "!", "?" punctuation; "Dr." and "3." do not count), whose start is at most
// `duration` − `margin`, that is followed by a word-starting entry (unless it ends in a wide terminator) and by
// spoken text, and not before "than" nor between a number and one of number_unit_words. None when
// `min_duration` > `duration`, for fewer than 2 entries, or when no position qualifies. The last entry is never
// a candidate. The session loop passes samples / 16000, 1.5 and 0.35.
std::optional<SentenceCut> words_cut_at_sentence(std::span<const TimedWord> words, double duration, double min_duration,
                                                 double margin);

// words_since: the text before and the text from the split point: the first entry starting later than
// `time` − `margin`, moved back to the start of its word (not in no-space scripts, where every entry boundary
// is a word boundary). Either text may be empty. The session loop passes margin 0.6.
std::pair<std::string, std::string> words_since(std::span<const TimedWord> words, double time, double margin);

// match_words_to_text: whether the entries up to the list's first sentence end (ASCII ".", "!" or "?") close
// the already finalised `text`; when they do they are removed from `words` (the rest moves to the front) and
// the result is true. Only the first sentence end is examined. It must be the last entry, or be followed by a
// word-starting entry and spoken text. Strict: the words of the head (letters and digits of each piece,
// lower-cased, "percent" after a piece with "%") must be the last words of `text`, its first word possibly the
// end (3 characters or more) of a word of `text`. Lenient: only heads of one or two pieces are taken; one that
// begins with a lower-case letter is removed without comparing, the others are compared as in the strict form.
// On false `words` is unchanged.
bool match_words_to_text(std::vector<TimedWord>& words, std::string_view text, bool lenient);

// words_end_lenient / words_end_strict: match_words_to_text with lenient true / false.
bool words_end_lenient(std::vector<TimedWord>& words, std::string_view text);
bool words_end_strict(std::vector<TimedWord>& words, std::string_view text);

// words_window: the distinct unsure whole words among the first min(n, size) entries, in order of first
// appearance: a whole word (an entry and the entries after it that do not begin with a space) is unsure when
// every entry of it with a letter or digit has a confidence and the lowest of them (NaN ignored) is below
// `threshold`; it is listed as its joined text trimmed to letters and digits, when that is not empty. Words with
// a letter-bearing entry lacking a confidence are never listed. The meeting notes pass threshold -0.5.
std::vector<std::string> words_window(std::span<const TimedWord> words, std::size_t n, float threshold);

// followed_by_text: whether the first character of the entries' texts, in order, that is not white space is a
// letter or digit; false when there is none.
bool followed_by_text(std::span<const TimedWord> words);

// word_has_text: whether the entry's text holds a letter or digit.
bool word_has_text(const TimedWord& word);

}  // namespace tavro::asr
