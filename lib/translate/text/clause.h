// Clause splitter: the part of a partial caption line that is ready to be drafted while the speaker is
// still talking: the longest leading clause that ends after a break word or break character of the source
// language, or the whole partial line once enough new units have come in since the last draft.
//
//   const ClauseRule& rule = pack.clause;  // chosen by the pack's source language
//   std::optional<std::string> part = clause_split(rule, "회의를 시작했고 다음 안건은", 3.0f, "");
//   // "회의를 시작했고": the clause ends after the connective ending -고
//
// Units are words (maximal runs of non-White_Space characters, punctuation kept) or, for Japanese and
// Chinese, the non-White_Space characters. Pure functions over UTF-8; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::translate {

// ClauseBreak: whether a clause may end right after `unit` (a word, or one character as a string).
using ClauseBreak = bool (*)(std::string_view unit);

// ClauseRule: the clause rule of a language pack (by its source language).
struct ClauseRule {
  std::uint64_t min_units = 0;  // fewest units of a clause, and fewest new units worth a new draft
  ClauseBreak is_break = nullptr;
  float min_seconds = 0;       // nothing is offered while the caller's time value is below it
  bool use_breaks = false;     // clauses end only after a unit that is_break accepts
  bool by_characters = false;  // units are non-White_Space characters instead of words
};

// no_clause_break: false for every unit (the break test of rules that do not use breaks; also the
// always-false speaker test of the Japanese, Chinese and Spanish owner hooks).
bool no_clause_break(std::string_view unit);

// korean_clause_break: true for a word that ends with "," or "，", or whose Hangul part (up to its last
// Hangul syllable, at least two syllables, nothing but syllables) ends with a connective ending: -고 (not
// the nouns 광고, 최고, 창고 ...), -니까, -ㄴ데/-는데, -지만, -면서, and -서 after an open syllable with
// the vowel ㅏ ㅐ ㅓ ㅕ ㅘ ㅙ or ㅝ (-아서, -어서, -해서, -와서 ...).
bool korean_clause_break(std::string_view word);

// japanese_clause_break: true exactly for the one-character strings ",", "、" (U+3001) and "，" (U+FF0C).
bool japanese_clause_break(std::string_view unit);

// The rules of the five source languages.
inline constexpr ClauseRule kEnglishClauseRule{3, no_clause_break, 0.0f, false, false};
inline constexpr ClauseRule kSpanishClauseRule = kEnglishClauseRule;
inline constexpr ClauseRule kKoreanClauseRule{2, korean_clause_break, 2.5f, true, false};
inline constexpr ClauseRule kJapaneseClauseRule{6, japanese_clause_break, 2.5f, true, true};
inline constexpr ClauseRule kChineseClauseRule{5, no_clause_break, 0.0f, false, true};

// clause_split: the text to draft from the partial line `text`, given the caller's time value `seconds`
// and `previous`, the text the last draft of the line was made from (empty when none). None when seconds
// is below min_seconds; with breaks, none when no unit is a break or the last break falls at or before the
// previous text's unit count or below min_units (else the text up to that unit); without breaks, none when
// the line has fewer than previous + min_units units or fewer than min_units (else the whole line). Words
// come back joined by single spaces; characters as the trimmed text up to the chosen character.
std::optional<std::string> clause_split(const ClauseRule& rule, std::string_view text, float seconds,
                                        std::string_view previous);

// clause_split_or_whole: with breaks, clause_split. Otherwise the whole line (words joined by single
// spaces, or the trimmed text), none when seconds is below min_seconds, when it has fewer than min_units
// units, or when it equals the trimmed `previous`.
std::optional<std::string> clause_split_or_whole(const ClauseRule& rule, std::string_view text, float seconds,
                                                 std::string_view previous);

// NonSpaceChar: one character that is not White_Space, with its byte offset.
struct NonSpaceChar {
  std::size_t at = 0;
  char32_t cp = 0;

  friend bool operator==(const NonSpaceChar&, const NonSpaceChar&) = default;
};

// non_space_chars: the characters of `text` that are not White_Space, in order.
std::vector<NonSpaceChar> non_space_chars(std::string_view text);

}  // namespace tavro::translate
