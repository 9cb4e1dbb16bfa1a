/*
 * Turns raw slide text into clean lines one at a time and pairs lines with cached translations.
 * `slide_lines_take` repeats `slide_text_prepare`, which cuts a raw line off `rest`, cleans it and
 * tries the next until one passes both the letter check and the repeat check. `rest` and `seen`
 * carry the progress between calls, so `rest` must view text that stays alive and `seen` must stay
 * with the same slide.
 */
#include "engine/slides/slide_lines.h"

#include <utility>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::engine {
namespace {

std::string_view next_line(SlideTextLines& lines) {
  const std::size_t end = lines.rest.find('\n');
  std::string_view line = lines.rest.substr(0, end);
  // No line feed left, so this piece is the last. "A\nB\n" gives "A", "B" and then an empty last
  // line, which the letter check drops.
  if (end == std::string_view::npos) {
    lines.rest = {};
    lines.ended = true;
  } else {
    lines.rest.remove_prefix(end + 1);
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool counts_as_letter(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  return cp >= 0xAA && base::is_alphabetic(cp);
}

// clean: the line's words joined by single spaces, at most kSlideLineChars characters; its letter count.
std::pair<std::string, std::size_t> clean(std::string_view raw) {
  std::string line;
  std::size_t chars = 0;
  std::size_t letters = 0;
  bool space_due = false;
  for (std::size_t at = 0; at < raw.size() && chars < kSlideLineChars;) {
    const base::CodePoint cp = base::next_code_point(raw, at);
    at += cp.size;
    // White space only marks a space as due, so none is written for leading or trailing white
    // space.
    if (cp.valid && base::is_white_space(cp.value)) {
      space_due = !line.empty();
      continue;
    }
    if (space_due) {
      line += ' ';
      space_due = false;
      if (++chars == kSlideLineChars) break;
    }
    base::append_utf8(line, cp.value);
    ++chars;
    if (cp.valid && counts_as_letter(cp.value)) ++letters;
  }
  return {std::move(line), letters};
}

}  // namespace

std::optional<std::string> slide_text_prepare(SlideTextLines& lines, std::unordered_set<std::string>& seen) {
  while (!lines.ended) {
    auto [line, letters] = clean(next_line(lines));
    if (letters < kSlideLineLetters) continue;
    // Compared after cleaning and cutting, so two long lines with the same first 300 characters
    // count as repeats.
    if (!seen.insert(line).second) continue;
    // A structured binding isn't moved on return by itself.
    return std::move(line);
  }
  return std::nullopt;
}

std::vector<std::string> slide_lines_take(std::size_t count, std::string_view text,
                                          std::unordered_set<std::string>& seen) {
  std::vector<std::string> taken;
  SlideTextLines lines{.rest = text};
  while (taken.size() < count) {
    std::optional<std::string> line = slide_text_prepare(lines, seen);
    if (!line) break;
    taken.push_back(std::move(*line));
  }
  return taken;
}

std::vector<SlideLineRecord> slide_line_records(std::span<const std::string> lines, const SlideTranslations& cache) {
  std::vector<SlideLineRecord> records;
  records.reserve(lines.size());
  for (const std::string& line : lines) {
    const auto found = cache.find(line);
    records.push_back({.text = line,
                       .translation = found != cache.end() ? found->second : std::nullopt,
                       .done = found != cache.end()});
  }
  return records;
}

}  // namespace tavro::engine
