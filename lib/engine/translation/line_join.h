// Joining finished lines: speech recognition often ends a line where the speaker only paused, in the middle
// of a sentence or after a Korean connective ending, and such a fragment translates badly alone. The
// translation worker asks these tests whether the oldest queued line looks unfinished, whether the next
// queued line may be translated together with it, and joins the two into one record.
//
//   AsideScan next = first_non_aside(queue, 1, pack.source, pack.target);
//   if (next.found && line_continues(front.text, language) &&
//       can_join_lines(front, queue[1 + next.position], language))
//     front = join_lines(std::move(front), std::move(queue[1 + next.position]), language);
//
// Language codes are texts such as "en", "ko", "zh", "ja", "es" or "yue", possibly with a region after "-"
// or "_"; only the part before it (the base) counts. "zh", "ja" and "yue" are counted by characters, every
// other language by words. Pure functions over UTF-8; any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "engine/command.h"

namespace tavro::engine {

// kJoinGap: the longest gap between the capture instants of two lines that may be joined (exactly this still
// joins).
inline constexpr std::chrono::seconds kJoinGap{10};
// kJoinUnits: the most language units two joined lines may hold together.
inline constexpr std::size_t kJoinUnits = 40;

// line_units: the length of `text` in units of `language`: for "zh", "ja" and "yue" half the number of its
// letters and digits (Unicode), rounded up; otherwise its number of white-space-separated words.
std::size_t line_units(std::string_view text, std::string_view language);

// korean_connective_end: whether `text`, without trailing white space, commas, full stops and ellipses, holds
// at least two words and ends in one of the Korean connective syllables (가 고 과 는 데 도 랑 로 록 를 만 며 면
// 서 에 와 은 을 이).
bool korean_connective_end(std::string_view text);

// line_continues: whether a line looks unfinished: it holds a letter or digit, is no aside (aside_check), and
// either is a Korean line of at most 16 units ending in a connective syllable, or is shorter than 9 units and
// ends, for Korean and the character-counted languages, in a comma, colon, semicolon (half- or full-width),
// an ideographic comma, an ellipsis or three full stops, and for every other language without a sentence end
// (ends_sentence).
bool line_continues(std::string_view text, std::string_view language);

// can_join_lines: whether `next` may be translated together with `earlier`: the same language, pair code
// and side (main_pair); equal speakers when both have one; `next` captured at most kJoinGap after `earlier`
// (one captured earlier counts as no gap); at most kJoinUnits units together in `language`; and `next` no
// aside.
bool can_join_lines(const FinishedLine& earlier, const FinishedLine& next, std::string_view language);

// join_lines: `earlier` with `next` appended: the texts joined by one space (nothing for the character-counted
// languages; a Korean line ending in a connective loses its trailing full stops first), the capture and send
// instants of `next`, the earlier speaker or else the next one, `overlap` when either overlaps, the unsure
// words of `earlier` followed by those of `next` it does not already hold, and, when both carry a heard mark,
// one span from the start of `earlier` to the end of `next` with the mark set when either was. Every other
// field, the line number among them, stays that of `earlier`.
FinishedLine join_lines(FinishedLine earlier, FinishedLine next, std::string_view language);

// AsideScan: the answer of first_non_aside.
struct AsideScan {
  bool found = false;
  std::size_t position = 0;  // found: the line's place among the lines looked at; else how many there were
};

// line_language: the language a queued line is heard in: its own language when it has one; else the source
// of the built-in pair its pair code names; else `second` for a line of the other side (main_pair on) and
// `first` otherwise.
std::string line_language(const FinishedLine& line, std::string_view first, std::string_view second);

// first_non_aside: the first line of `queue` from index `from` on that is not an aside (aside_check) in its
// line_language; its position is counted from `from`.
AsideScan first_non_aside(const std::deque<FinishedLine>& queue, std::size_t from, std::string_view first,
                          std::string_view second);

}  // namespace tavro::engine
