// Slide lines: the screen text of a slide cut into the clean, distinct lines that the slides work translates,
// and those lines paired with the translations already made for them.
//
//   SlideSeen seen;                                              // a new one for each slide text
//   std::vector<std::string> lines = slide_lines_take(40, text, seen);
//   std::vector<SlideLineRecord> records = slide_line_records(lines, cache);
//
// Screen text is outside input: invalid UTF-8 reads as U+FFFD, and only the lines asked for are read. Pure
// functions; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tavro::engine {

// kSlideLineChars: the characters a slide line keeps. kSlideLineLetters: the letters a line needs to count.
inline constexpr std::size_t kSlideLineChars = 300;
inline constexpr std::size_t kSlideLineLetters = 3;

// SlideSeen: the lines already taken from the current slide text.
using SlideSeen = std::unordered_set<std::string>;
// SlideTranslations: the slides work's cache, from a line to its translation (an entry may hold none yet).
using SlideTranslations = std::unordered_map<std::string, std::optional<std::string>>;

// SlideTextLines: the raw lines of a slide text, read front to back: cut at each line feed, a carriage
// return just before it dropped; a last line without a line feed counts too. Views into `text`, which must
// outlive it.
struct SlideTextLines {
  std::string_view text;
  std::size_t at = 0;  // where the next line starts
};

// SlideLineRecord: one current line of a slide and what the cache holds for it.
struct SlideLineRecord {
  std::string text;
  std::optional<std::string> translation;  // a copy of the cached translation, when the entry holds one
  bool cached = false;                     // the cache has an entry for the line, with or without a translation

  friend bool operator==(const SlideLineRecord&, const SlideLineRecord&) = default;
};

// slide_text_prepare: the next usable line of `lines`, or none when the text is exhausted. A line has its
// runs of white space collapsed to one space (none at either end), is cut to its first kSlideLineChars
// characters, and is skipped when it has fewer than kSlideLineLetters letters (ASCII letters and alphabetic
// characters from U+00AA on; digits and punctuation do not count) or is in `seen` already; a line taken is
// added to `seen`.
std::optional<std::string> slide_text_prepare(SlideTextLines& lines, SlideSeen& seen);

// slide_lines_take: at most `count` usable lines of `text` (slide_text_prepare), in text order. Reads the text
// only as far as the last line it returns; with `count` 0 it reads nothing.
std::vector<std::string> slide_lines_take(std::size_t count, std::string_view text, SlideSeen& seen);

// slide_line_records: one record per line of `lines`, in order, from what `cache` holds for it.
std::vector<SlideLineRecord> slide_line_records(std::span<const std::string> lines, const SlideTranslations& cache);

}  // namespace tavro::engine
