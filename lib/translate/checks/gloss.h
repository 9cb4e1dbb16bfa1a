// Gloss pass: a model often writes the source wording it has just translated in parentheses behind the
// translated term ("로드맵(roadmap)을"), or echoes the unfinished end of the source line in parentheses.
// The pass removes the parenthesised groups that carry nothing but words of the source (and numbers the
// translation states elsewhere); every other group stays. It looks only at the two texts, never at
// language codes.
//
//   gloss("We need to finalize the roadmap", "로드맵(roadmap)을 확정해야 합니다");
//   // "로드맵을 확정해야 합니다"
//   gloss("Let's meet at 3", "3시(오후)에 만나요");   // nullopt: 오후 is not in the source
//
// Pure functions over UTF-8; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::translate {

// gloss: the translation without its removable groups, trimmed; nullopt when no group was removed or when
// nothing is left. A group runs from "(" or "（" to the first ")" or "）" after it (to the end when none
// follows) and goes, with the white space before it, when it has a letter, every word of it is backed by
// the source (source_backed; the last may be the start of a source word, or the group echoes the end of an
// unfinished source line), the source does not itself hold the group, and each of its numbers is stated
// elsewhere in the translation.
std::optional<std::string> gloss(std::string_view source, std::string_view translation);

// gloss_or_keep: gloss, or a copy of the translation when it answers nullopt.
std::string gloss_or_keep(std::string_view source, std::string_view translation);

// remark_then_gloss: gloss_or_keep of strip_remarks(source, translation) ("translate/checks/remark.h").
std::string remark_then_gloss(std::string_view source, std::string_view translation);

// GlossSource: what the pass reads from the source, once per call.
struct GlossSource {
  std::vector<std::string> words;  // lower_words of the source
  std::string folded;              // the whole source lower-cased
  std::vector<double> numbers;     // english_numbers of the source (the number guard)
  bool ends_sentence = false;      // ends with . ? ! 。 ！ ？ (trailing white space aside)
};

// gloss_source: the values above for `source`.
GlossSource gloss_source(std::string_view source);

// source_backed: `word` (lower-cased) is a source word, or holds a non-ASCII character and occurs in the
// folded source, or is an ordinal whose value the source states.
bool source_backed(const GlossSource& source, std::string_view word);

// ordinal_value: the value of digits with at most one "st", "nd", "rd" or "th" behind them ("21st" -> 21,
// "3" -> 3, "1th" -> 1); nullopt for "th", "3a" or "".
std::optional<double> ordinal_value(std::string_view word);

// digit_numbers: the values of the maximal runs of ASCII digits of `text`, in order.
std::vector<double> digit_numbers(std::string_view text);

}  // namespace tavro::translate
