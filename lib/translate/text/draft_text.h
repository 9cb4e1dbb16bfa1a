// Drafts: a line still being spoken is translated again and again as it grows. These tools decide what of
// the last draft the next answer may start with, whether a new draft shrank, and join a prefix to an
// answer. The clip rule of a pack is its pair (clip_by_characters, clip_hold_back): Japanese and Chinese
// targets are clipped by characters, the others by words.
//
//   DraftTranslation last{"We ship on Friday", "금요일에 출시해요"};
//   std::string prefix = draft_context_lines(last, "We ship on Friday at noon", false, 1);  // "금요일에"
//   std::string full = keep_prefix_or_mark(prefix, answer, false);
//
// Pure functions over UTF-8; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavro::translate {

// DraftTranslation: a draft of a line: the source text it was made from and its translation (after the
// remark and gloss passes).
struct DraftTranslation {
  std::string source;
  std::string translation;

  friend bool operator==(const DraftTranslation&, const DraftTranslation&) = default;
};

// clip_text: by characters, the trimmed text without its last `hold_back` characters, trailing white space
// removed; by words, the text's words (split at White_Space) without the last `hold_back`, joined by single
// spaces. Empty when `hold_back` is at least the number of units.
std::string clip_text(bool by_characters, std::uint64_t hold_back, std::string_view text);

// sentence_end_count: the ".", "!" and "?" followed by white space or ending the text, and every "。", "！"
// and "？".
std::size_t sentence_end_count(std::string_view text);

// draft_shrank: whether the new draft says less than the old one: false when the clipped new text begins
// with the clipped old one; else true when it has fewer sentence ends, or as many or more but fewer
// characters other than white space.
bool draft_shrank(bool by_characters, std::uint64_t hold_back, std::string_view old_text, std::string_view new_text);

// draft_context_lines: the clipped translation of `draft` when the draft's source and `new_source` (lower-
// cased, split at white space) are alike: 2 × word_match_count / (total words) at least 0.8. Empty when the
// clipped translation or the draft's source is empty, or they differ more.
std::string draft_context_lines(const DraftTranslation& draft, std::string_view new_source, bool by_characters,
                                std::uint64_t hold_back);

// keep_prefix_or_mark: the answer when the prefix is empty or the answer begins with it; else, by
// characters, the prefix followed by the answer without its leading white space; by words, the prefix, one
// space and the answer.
std::string keep_prefix_or_mark(std::string_view prefix, std::string_view answer, bool by_characters);

// word_match_count / char_match_count: the matched elements of the Ratcliff/Obershelp comparison (words
// compared as byte strings, characters as code points): the longest common run, the first in `a` and then
// in `b` among equally long ones, plus the counts of the parts before it and after it. 0 when either is
// empty. Linear per step in the lengths; a pathological pair of very long lists stops after
// kMatchBudget elements examined, giving the count found so far (never more than the full count).
inline constexpr std::size_t kMatchBudget = 250'000;
std::size_t word_match_count(std::span<const std::string> a, std::span<const std::string> b);
std::size_t char_match_count(std::span<const char32_t> a, std::span<const char32_t> b);

}  // namespace tavro::translate
