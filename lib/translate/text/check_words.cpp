/*
 * Cuts UTF-8 text into words for the callers' word checks. One scanner, runs, does the work of
 * three splitters, which differ only in the character test they pass; leading_word makes the same
 * kind of scan but stops at the first word's end. The quote and case functions build new strings,
 * so views cut from their results point into those strings and not into the original text.
 */
#include "translate/text/check_words.h"

#include "base/text.h"
#include "base/unicode.h"
#include "translate/internal/chars.h"

namespace tavro::translate {
namespace {

// The maximal runs of the characters that `in_word` accepts.
template <class InWord>
std::vector<std::string_view> runs(std::string_view text, InWord in_word) {
  std::vector<std::string_view> out;
  // npos means no run is open; otherwise this is the byte offset where the current run began.
  std::size_t start = std::string_view::npos;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    if (in_word(c.value)) {
      if (start == std::string_view::npos) start = at;
    } else if (start != std::string_view::npos) {
      out.push_back(text.substr(start, at - start));
      start = std::string_view::npos;
    }
    at += c.size;
  }
  // A run that reaches the end of the text meets no closing character, so it is added here.
  if (start != std::string_view::npos) out.push_back(text.substr(start));
  return out;
}

bool is_apostrophe_word_char(char32_t cp) { return cp == '\'' || base::is_letter_or_digit(cp); }

}  // namespace

std::vector<std::string_view> trimmed_words(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::string_view piece :
       runs(text, [](char32_t cp) { return !base::is_white_space(cp) && !internal::is_ascii_punct(cp); })) {
    // Only ASCII punctuation splits, so other marks are still in the piece: they go at its ends
    // but stay inside it. A piece made of nothing else becomes empty and is dropped.
    const std::string_view word = internal::trim_non_alphanumeric(piece);
    if (!word.empty()) out.push_back(word);
  }
  return out;
}

std::vector<std::string_view> apostrophe_words(std::string_view text) { return runs(text, is_apostrophe_word_char); }

std::vector<std::string_view> alnum_words(std::string_view text) {
  return runs(text, [](char32_t cp) { return base::is_letter_or_digit(cp); });
}

LeadingWord leading_word(std::string_view text) {
  const std::string_view from = base::trim_white_space_start(text);
  std::size_t end = 0;
  while (end < from.size()) {
    const base::CodePoint c = base::next_code_point(from, end);
    if (!is_apostrophe_word_char(c.value)) break;
    end += c.size;
  }
  return {from.substr(0, end), from.substr(end)};
}

std::string straighten_right_quote(std::string_view text) {
  std::string out(text);
  // Three bytes become one, so offsets into the result don't fit the original text.
  internal::replace_all(out, "\u2019", "'");
  return out;
}

std::string english_lower(std::string_view text) { return straighten_right_quote(base::to_lower(text)); }

std::string folded_alnum(std::string_view text) {
  std::string out;
  // Only a first guess at the size: lower-casing can lengthen a character, as U+0130 goes from two
  // bytes to three.
  out.reserve(text.size());
  internal::push_folded_alnum(text, out);
  return out;
}

}  // namespace tavro::translate
