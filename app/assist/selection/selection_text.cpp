#include "assist/selection/selection_text.h"

#include <algorithm>

#include "base/text.h"
#include "base/unicode.h"
#include "translate/polish.h"

namespace tavro::app::assist::selection {
namespace {

bool in(char32_t c, char32_t low, char32_t high) { return c >= low && c <= high; }

bool is_hangul(char32_t c) { return in(c, 0xAC00, 0xD7A3) || in(c, 0x1100, 0x11FF) || in(c, 0x3130, 0x318F); }
bool is_kana(char32_t c) { return in(c, 0x3040, 0x30FF) || in(c, 0x31F0, 0x31FF); }
bool is_ideograph(char32_t c) { return in(c, 0x4E00, 0x9FFF) || in(c, 0x3400, 0x4DBF); }

bool latin_script(const std::u32string& chars) {
  bool letter = false;
  for (const char32_t c : chars) {
    if (c < 0x80) {
      letter = letter || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    } else if (base::is_alphabetic(c)) {
      if (!in(c, 0xC0, 0x24F)) return false;
      letter = true;
    }
  }
  return letter;
}

// The marks that end a sentence only before white space, and those that always do.
bool soft_end(char32_t c) { return c == U'.' || c == U'!' || c == U'?'; }
bool hard_end(char32_t c) { return c == U'。' || c == U'！' || c == U'？'; }

}  // namespace

std::string selection_text_prepare(std::string_view text) {
  const std::string_view trimmed = base::trim_white_space(text);
  std::size_t at = 0;
  for (std::size_t count = 0; at < trimmed.size() && count < kSelectionMaxChars; ++count) {
    at += std::max<std::size_t>(1, base::next_code_point(trimmed, at).size);
  }
  return std::string(base::trim_white_space_end(trimmed.substr(0, at)));
}

bool script_matches(std::string_view code, std::string_view text) {
  const std::u32string chars = base::code_points(text);
  const auto any = [&](auto test) {
    return std::ranges::any_of(chars, [&](char32_t c) { return base::is_alphabetic(c) && test(c); });
  };
  if (code == "ko") return any(is_hangul);
  if (code == "ja") return any(is_kana);
  if (code == "zh") return any(is_ideograph) && !any(is_kana) && !any(is_hangul);
  return latin_script(chars);
}

std::vector<std::string_view> selection_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (feed == std::string_view::npos) break;
    text.remove_prefix(feed + 1);
    if (text.empty()) break;  // a final line feed starts no line of its own
  }
  return lines;
}

std::vector<std::string_view> selection_sentences(std::string_view line) {
  std::vector<std::string_view> sentences;
  const auto keep = [&](std::string_view piece) {
    piece = base::trim_white_space(piece);
    if (!piece.empty()) sentences.push_back(piece);
  };
  std::size_t start = 0;
  std::size_t at = 0;
  while (at < line.size()) {
    const base::CodePoint cp = base::next_code_point(line, at);
    const std::size_t next = at + std::max<std::size_t>(1, cp.size);
    bool ends = hard_end(cp.value);
    if (!ends && soft_end(cp.value) && next < line.size()) {
      ends = base::is_white_space(base::next_code_point(line, next).value);
    }
    if (ends) {
      keep(line.substr(start, next - start));
      start = next;
    }
    at = next;
  }
  keep(line.substr(start));
  return sentences;
}

std::string selection_join(const std::vector<std::vector<std::string>>& lines, std::string_view target) {
  const std::string_view between = target == "ja" || target == "zh" ? "" : " ";
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    for (std::size_t j = 0; j < lines[i].size(); ++j) {
      if (j > 0) out += between;
      out += lines[i][j];
    }
  }
  return std::string(base::trim_white_space(out));
}

SelectionResult selection_preview_result(bool polish, std::string_view text) {
  if (polish) {
    const auto code = translate::polish_language(text);
    return {.text = "(preview) Could we move the call to Friday?", .language = std::string(code.value_or("en"))};
  }
  return {.text = "(preview) 금요일까지 출시 계획을 공유할게요.", .language = script_matches("ko", text) ? "en" : "ko"};
}

nlohmann::json selection_result_payload(const SelectionResult& result) {
  return {{"text", result.text}, {"language", result.language}, {"check", result.check}};
}

}  // namespace tavro::app::assist::selection
