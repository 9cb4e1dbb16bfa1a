#include "translate/internal/glossary_chars.h"

#include "base/text.h"
#include "base/unicode.h"
#include "translate/internal/chars.h"

namespace tavro::translate::internal {

bool is_upper_letter(char32_t cp) { return (cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && base::is_uppercase(cp)); }

bool is_lower_letter(char32_t cp) { return (cp >= 'a' && cp <= 'z') || (cp >= 0xAA && base::is_lowercase(cp)); }

bool starts_upper(std::string_view text) { return !text.empty() && is_upper_letter(first_char(text).cp); }

bool holds_hangul(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    if (is_hangul_syllable(c.value) || (c.value >= 0x3131 && c.value <= 0x318E)) return true;
    at += c.size;
  }
  return false;
}

std::vector<TextLine> text_lines(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<TextLine> lines;
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = base::trim_white_space(line);
    if (!line.empty()) lines.push_back({number, line});
  }
  return lines;
}

}  // namespace tavro::translate::internal
