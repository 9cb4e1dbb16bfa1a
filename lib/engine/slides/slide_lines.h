// Slide lines: a slide's text as the screen reader gives it (empty lines, stray marks, repeats, very long runs)
// made into clean, distinct lines, and the lines paired with the cache of their translations.
//
//   std::unordered_set<std::string> seen;                         // fresh for each slide text
//   std::vector<std::string> lines = slide_lines_take(40, text, seen);
//   for (const SlideLineRecord& line : slide_line_records(lines, cache)) show(line.text, line.translation);
//
// Outside text: invalid UTF-8 becomes U+FFFD, and the text is read only as far as the lines asked for, so a
// huge text costs no more than its first lines. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/event.h"

namespace tavro::engine {

// kSlideLineChars: the most characters a slide line keeps. kSlideLineLetters: the fewest letters it needs.
inline constexpr std::size_t kSlideLineChars = 300;
inline constexpr std::size_t kSlideLineLetters = 3;

// SlideTextLines: the line iterator over a slide text: what is left of it to read.
struct SlideTextLines {
  std::string_view rest;
  bool ended = false;  // the last line (with or without its line feed) has been read
};

// SlideTranslations: the translation cache, from a line to its translation (none: the line was given up).
using SlideTranslations = std::unordered_map<std::string, std::optional<std::string>>;

// SlideLineRecord: one current line with what the cache holds of it: its text, a copy of the cached
// translation (none without one), and `done` when the cache has an entry for the text, whatever its value. It
// is the line of the "slide" event.
using SlideLineRecord = Event::SlideLine;

// slide_text_prepare: the next usable line of `lines`, or none when the text is read to its end. Lines end at a
// line feed (a carriage return before it is dropped; a last line without one counts too); a line's words are
// joined by single spaces (Unicode white space), cut to its first kSlideLineChars characters, skipped with
// fewer than kSlideLineLetters letters (ASCII letters, and alphabetic characters from U+00AA on; digits and
// punctuation do not count) and skipped when `seen` already holds it; a taken line goes into `seen`.
std::optional<std::string> slide_text_prepare(SlideTextLines& lines, std::unordered_set<std::string>& seen);

// slide_lines_take: at most `count` usable lines of `text`, in text order (slide_text_prepare). With count 0
// nothing is read.
std::vector<std::string> slide_lines_take(std::size_t count, std::string_view text,
                                          std::unordered_set<std::string>& seen);

// slide_line_records: one record per line of `lines`, in order, with its translation and done mark from
// `cache`.
std::vector<SlideLineRecord> slide_line_records(std::span<const std::string> lines, const SlideTranslations& cache);

}  // namespace tavro::engine
