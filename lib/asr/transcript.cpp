/*
 * Turns lists of timed entries into display text and finds the places where such a list may be
 * divided. join_word_texts does the spacing for the rest: the prefix text and both halves of
 * words_since go through it, so a split list reads with the same rules as a whole one.
 * words_cut_at_sentence instead works on the raw entries, because their leading spaces tell it
 * where words start. No state is kept between calls and the spans are only read.
 */
#include "asr/transcript.h"

#include <algorithm>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::asr {
namespace {

using base::is_ascii_digit;
using base::is_letter_or_digit;

bool has_letter_or_digit(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    // An invalid sequence is stepped over by its size, so it does not count as text and a letter
    // after it is still found.
    if (cp.valid && is_letter_or_digit(cp.value)) return true;
    at += cp.size;
  }
  return false;
}

// The characters after which a space survives even though they are neither letters nor digits.
bool keeps_space_before(char32_t cp) {
  switch (cp) {
    case U'$':
    case U'_':
    case U'£':
    case U'¥':
    case U'₩':
    case U'€':
    case U'₹': return true;
    default: return is_letter_or_digit(cp);
  }
}

bool is_wide_terminator(char32_t cp) { return cp == U'。' || cp == U'！' || cp == U'？'; }
bool is_ascii_terminator(char32_t cp) { return cp == U'.' || cp == U'!' || cp == U'?'; }

bool is_white(const base::CodePoint& cp) { return cp.valid && base::is_white_space(cp.value); }

// ends_sentence: the entry is a wide terminator at its end, or bare ASCII terminator punctuation.
bool ends_sentence(std::string_view text) {
  const std::string_view t = base::trim_white_space(text);
  if (t.empty()) return false;
  const char32_t last = base::last_code_point(t).value;
  if (is_wide_terminator(last)) return true;
  // The second test keeps "Dr." and "3." as single entries from ending a sentence, while "." or
  // "?!" alone does.
  return is_ascii_terminator(last) && !has_letter_or_digit(t);
}

// following_word: the word that starts at entry k, lower-cased and trimmed to letters and digits.
std::string following_word(std::span<const TimedWord> words, std::size_t k) {
  std::string built(base::trim_white_space_start(words[k].text));
  for (std::size_t j = k + 1; j < words.size(); ++j) {
    // A blank first entry leaves `built` empty, so the next entry is taken even with its leading
    // space: « », « than» gives "than".
    if (!built.empty() && words[j].text.starts_with(' ')) break;
    built += base::trim_white_space_start(words[j].text);
  }
  return std::string(trim_non_alphanumeric(base::to_lower(built)));
}

// last_non_white: the last character of the entries' texts that is not white space, 0 when there is none.
char32_t last_non_white(std::span<const TimedWord> words) {
  for (std::size_t i = words.size(); i-- > 0;) {
    const std::string_view t = base::trim_white_space_end(words[i].text);
    if (!t.empty()) return base::last_code_point(t).value;
  }
  return 0;
}

bool is_number_unit(std::string_view word) {
  return std::find(number_unit_words.begin(), number_unit_words.end(), word) != number_unit_words.end();
}

}  // namespace

bool is_no_space_script(char32_t cp) {
  // The ranges include punctuation such as "。" and "！", which is why join_word_texts also asks
  // whether the character is a letter or digit.
  return (cp >= 0x0E00 && cp <= 0x0EFF) || (cp >= 0x1000 && cp <= 0x109F) || (cp >= 0x1780 && cp <= 0x17FF) ||
         (cp >= 0x2E80 && cp <= 0x30FF) || (cp >= 0x3100 && cp <= 0x31FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
         (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
         (cp >= 0x20000 && cp <= 0x3FFFF);
}

std::string join_word_texts(std::span<const TimedWord> words) {
  std::string all;
  for (const auto& word : words) all += word.text;

  std::string out;
  out.reserve(all.size());
  char32_t written = 0;  // the last character written, meaningful once `out` is not empty
  for (std::size_t at = 0; at < all.size();) {
    const auto cp = base::next_code_point(all, at);
    const std::size_t next_at = at + cp.size;
    if (!is_white(cp)) {
      out.append(all, at, cp.size);
      written = cp.value;
      at = next_at;
      continue;
    }
    at = next_at;
    if (out.empty() || next_at >= all.size()) continue;
    // Within a run of white space only the last character can pass, since the others are followed
    // by white space: "a", "  b" gives "a b".
    const char32_t c = base::next_code_point(all, next_at).value;
    if (!keeps_space_before(c)) continue;
    const char32_t p = written;
    bool space = false;
    if (is_no_space_script(p)) {
      // After "東" a space before "a" stays and one before "3" goes; after "「" it goes in either
      // case.
      space = !is_no_space_script(c) && !is_ascii_digit(c) && is_letter_or_digit(p);
    } else {
      // "3" before "月" loses the space, but "o" before "で" keeps it, because only a digit binds to
      // the script.
      space = !(is_ascii_digit(p) && is_no_space_script(c));
    }
    if (space) {
      out += ' ';
      written = U' ';
    }
  }
  return out;
}

std::string words_text(std::span<const TimedWord> words) { return join_word_texts(words); }

std::string words_text_upto(std::span<const TimedWord> words, std::size_t n) {
  // The clamp is required: span::first with a count above the size is undefined.
  return join_word_texts(words.first(std::min(n, words.size())));
}

std::optional<SentenceCut> words_cut_at_sentence(std::span<const TimedWord> words, double duration, double min_duration,
                                                 double margin) {
  // The size test also keeps words.size() - 1 from wrapping around on an empty list.
  if (min_duration > duration || words.size() < 2) return std::nullopt;
  // k is the number of entries before the boundary, and counting down makes the first hit the
  // latest cut.
  for (std::size_t k = words.size() - 1; k >= 1; --k) {
    const TimedWord& w = words[k - 1];
    const TimedWord& next = words[k];
    if (!ends_sentence(w.text)) continue;
    // With a duration of 3.0 and a margin of 0.35, a terminator starting at 2.8 is passed over and
    // the search goes on to earlier ones.
    if (static_cast<double>(w.start) > duration - margin) continue;
    if (!next.text.starts_with(' ') &&
        !is_wide_terminator(base::last_code_point(base::trim_white_space_end(w.text)).value)) {
      continue;
    }
    if (!followed_by_text(words.subspan(k))) continue;
    const std::string word = following_word(words, k);
    if (word == "than") continue;
    // first(k - 1) leaves out the terminator entry, so in « 5», «.», « million» the character
    // looked at is "5".
    if (is_ascii_digit(last_non_white(words.first(k - 1))) && is_number_unit(word)) continue;
    const double time = (static_cast<double>(w.start) + static_cast<double>(next.start)) / 2.0;
    return SentenceCut{k, static_cast<float>(time)};
  }
  return std::nullopt;
}

std::pair<std::string, std::string> words_since(std::span<const TimedWord> words, double time, double margin) {
  const double from = time - margin;
  // d becomes the number of entries on the near side: starts 0, 0.5, 1.0 with time 1.5 and margin
  // 0.6 give a limit of 0.9 and d = 2.
  std::size_t d = 0;
  while (d < words.size() && !(static_cast<double>(words[d].start) > from)) ++d;
  // When no entry starts after the limit, d equals the size and is not moved back, so the second
  // text stays empty.
  while (d > 0 && d < words.size()) {
    const std::string& before = words[d - 1].text;
    const std::string& here = words[d].text;
    if (before.empty() || here.empty()) break;
    const auto first = base::next_code_point(here, 0);
    if (is_white(first)) break;
    if (is_no_space_script(first.value) || is_no_space_script(base::last_code_point(before).value)) break;
    --d;
  }
  return {join_word_texts(words.first(d)), join_word_texts(words.subspan(d))};
}

bool followed_by_text(std::span<const TimedWord> words) {
  for (const auto& word : words) {
    const std::string_view t = base::trim_white_space_start(word.text);
    // The first visible character decides alone: « ...» followed by « Then» gives false.
    if (!t.empty()) {
      const auto cp = base::next_code_point(t, 0);
      return cp.valid && is_letter_or_digit(cp.value);
    }
  }
  return false;
}

bool word_has_text(const TimedWord& word) { return has_letter_or_digit(word.text); }

}  // namespace tavro::asr
