#include "engine/slides/slide_lines.h"

#include <utility>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::engine {
namespace {

// next_raw_line: the next line of `lines` and the position after it; none at the end of the text.
std::optional<std::string_view> next_raw_line(SlideTextLines& lines) {
  if (lines.at >= lines.text.size()) return std::nullopt;
  const std::size_t feed = lines.text.find('\n', lines.at);
  const std::size_t end = feed == std::string_view::npos ? lines.text.size() : feed;
  std::string_view line = lines.text.substr(lines.at, end - lines.at);
  lines.at = feed == std::string_view::npos ? lines.text.size() : feed + 1;
  if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

bool counts_as_letter(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  return cp >= 0xAA && base::is_alphabetic(cp);
}

struct CleanLine {
  std::string text;
  std::size_t letters = 0;
};

// clean_line: the line with its white space collapsed, cut to its first kSlideLineChars characters; decoding
// stops there, so a very long line costs no more than its first characters.
CleanLine clean_line(std::string_view line) {
  CleanLine clean;
  std::size_t chars = 0;
  bool space_due = false;
  for (std::size_t at = 0; at < line.size() && chars < kSlideLineChars;) {
    const base::CodePoint cp = base::next_code_point(line, at);
    at += cp.size;
    const char32_t value = cp.valid ? cp.value : base::kReplacementCharacter;
    if (cp.valid && base::is_white_space(value)) {
      space_due = chars > 0;
      continue;
    }
    if (space_due) {
      clean.text += ' ';
      space_due = false;
      if (++chars == kSlideLineChars) break;
    }
    base::append_utf8(clean.text, value);
    ++chars;
    if (counts_as_letter(value)) ++clean.letters;
  }
  return clean;
}

}  // namespace

std::optional<std::string> slide_text_prepare(SlideTextLines& lines, SlideSeen& seen) {
  while (const std::optional<std::string_view> raw = next_raw_line(lines)) {
    CleanLine clean = clean_line(*raw);
    if (clean.letters < kSlideLineLetters) continue;
    if (!seen.insert(clean.text).second) continue;
    return std::move(clean.text);
  }
  return std::nullopt;
}

std::vector<std::string> slide_lines_take(std::size_t count, std::string_view text, SlideSeen& seen) {
  std::vector<std::string> taken;
  SlideTextLines lines{.text = text};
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
    SlideLineRecord record{.text = line};
    if (const auto found = cache.find(line); found != cache.end()) {
      record.cached = true;
      record.translation = found->second;
    }
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace tavro::engine
