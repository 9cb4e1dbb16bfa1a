#include "speech/g2p/internal/chars.h"

#include <algorithm>
#include <charconv>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::speech::internal {

std::u32string code_points(std::string_view text) {
  std::u32string chars;
  chars.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    chars.push_back(cp.value);
    at += cp.size;
  }
  return chars;
}

std::string utf8_text(std::u32string_view chars) {
  std::string text;
  text.reserve(chars.size());
  for (const char32_t c : chars) base::append_utf8(text, c);
  return text;
}

char32_t last_code_point(std::string_view text) {
  if (text.empty()) return U'\0';
  // A code point starts at the last byte that is not a continuation byte (10xxxxxx).
  std::size_t start = text.size() - 1;
  while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  const base::CodePoint cp = base::next_code_point(text, start);
  // Bytes that do not end in one whole code point end in a repaired one.
  return start + cp.size == text.size() ? cp.value : base::kReplacementCharacter;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = std::string_view::npos;
  std::size_t end = 0;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    if (!base::is_white_space(cp.value)) {
      if (begin == std::string_view::npos) begin = at;
      end = at + cp.size;
    }
    at += cp.size;
  }
  return begin == std::string_view::npos ? std::string_view() : text.substr(begin, end - begin);
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string_view> split_at_white_space(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    if (base::is_white_space(cp.value)) {
      if (at > start) pieces.push_back(text.substr(start, at - start));
      start = at + cp.size;
    }
    at += cp.size;
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

std::optional<std::uint64_t> decimal_value(std::string_view digits) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

bool is_all_ascii_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return is_ascii_digit(c); });
}

}  // namespace tavro::speech::internal
