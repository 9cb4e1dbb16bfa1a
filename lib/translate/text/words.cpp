/*
 * Walks a text by code points to cut it into runs of one class, to cut it into lower-cased words,
 * or to fold it for comparison. The two cutters use different character tests: the first parts
 * "3D" into "3" and "D" and keeps "don't" whole, the second does the reverse.
 */
#include "translate/text/words.h"

#include "base/text.h"
#include "base/unicode.h"
#include "translate/internal/chars.h"

namespace tavro::translate {
namespace {

enum class Run { None, Hangul, Letters, Digits };

Run run_of(char32_t cp, Run current) {
  if (internal::is_hangul_syllable(cp)) return Run::Hangul;
  if (base::is_ascii_letter(cp) || (cp >= 0xAA && base::is_alphabetic(cp))) return Run::Letters;
  // The class of an apostrophe depends on the run before it, so one that opens a word is dropped
  // and one that follows a letter stays.
  if (cp == '\'' && current == Run::Letters) return Run::Letters;
  if (base::is_ascii_digit(cp)) return Run::Digits;
  return Run::None;
}

bool is_word_char(char32_t cp) {
  if (cp < 0x80) return internal::is_ascii_alnum(cp);
  return (cp >= 0xAA && base::is_alphabetic(cp)) || (cp >= 0xB2 && base::is_number(cp));
}

void append_syllable_jamo(std::string& out, char32_t syllable) {
  const char32_t i = syllable - internal::kFirstSyllable;
  // Syllables are ordered by initial, vowel and final, with 21 * 28 = 588 to each initial. For 산
  // the index is 5296: initial 9, vowel 0, final 4, giving U+1109 U+1161 U+11AB.
  base::append_utf8(out, 0x1100 + i / 588);
  base::append_utf8(out, 0x1161 + (i % 588) / 28);
  if (i % 28 != 0) base::append_utf8(out, 0x11A7 + i % 28);
}

}  // namespace

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> out;
  std::string run;
  Run kind = Run::None;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    const Run next = run_of(c.value, kind);
    if (next != kind || next == Run::None) {
      if (!run.empty()) out.push_back(std::move(run));
      // A moved-from string has no specified content, so it is cleared before the next run.
      run.clear();
      kind = next;
    }
    if (next != Run::None) run.append(text.substr(at, c.size));
    at += c.size;
  }
  if (!run.empty()) out.push_back(std::move(run));
  return out;
}

std::vector<std::string> lower_words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = std::string_view::npos;
  // One extra step at the end of the text counts as no word character, so a word that reaches the
  // end is pushed by the same branch.
  for (std::size_t at = 0; at <= text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    const bool word = at < text.size() && is_word_char(c.value);
    if (word && start == std::string_view::npos) start = at;
    if (!word && start != std::string_view::npos) {
      out.push_back(base::to_lower(text.substr(start, at - start)));
      start = std::string_view::npos;
    }
    if (at == text.size()) break;
    at += c.size;
  }
  return out;
}

std::string match_fold(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    if (internal::is_hangul_syllable(c.value)) {
      append_syllable_jamo(out, c.value);
    } else {
      base::append_lower(out, c.value);
    }
    at += c.size;
  }
  return out;
}

}  // namespace tavro::translate
