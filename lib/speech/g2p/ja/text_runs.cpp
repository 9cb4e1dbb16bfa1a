/*
 * Folds the text code point by code point, then cuts the result byte by byte into alternating
 * number and text runs. Cutting by byte works because every byte of a multi-byte UTF-8 character
 * is 0x80 or above, so none can be taken for a digit, comma or point.
 */
#include "speech/g2p/ja/text_runs.h"

#include "base/text.h"
#include "speech/g2p/full_width.h"

namespace tavro::speech {
namespace {

// Full-width digits count because the look-ahead sees the text before folding: in 3～５ the ５ is
// still full-width when ～ is decided.
constexpr bool is_any_digit(char32_t c) { return base::is_ascii_digit(c) || (c >= U'０' && c <= U'９'); }

}  // namespace

std::string japanese_normalize(std::string_view text) {
  const std::u32string chars = base::code_points(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (c == U'\u3000') {
      out.push_back(' ');
    } else if ((c == U'〜' || c == U'～') && i + 1 < chars.size() && is_any_digit(chars[i + 1])) {
      out += "から";
    } else if (is_full_width_ascii(c)) {
      out.push_back(static_cast<char>(c - kFullWidthOffset));
    } else {
      base::append_utf8(out, c);
    }
  }
  return out;
}

std::vector<TextRun> japanese_runs(std::string_view normalized) {
  const auto digit_at = [&](std::size_t at) { return at < normalized.size() && base::is_ascii_digit(normalized[at]); };
  std::vector<TextRun> runs;
  for (std::size_t at = 0; at < normalized.size(); ++at) {
    const char c = normalized[at];
    const bool number =
        base::is_ascii_digit(c) || ((c == ',' || c == '.') && at > 0 && digit_at(at - 1) && digit_at(at + 1));
    // A run opens only when the kind changes, so neighbouring runs differ in kind and their texts
    // joined give the input back.
    if (runs.empty() || runs.back().number != number) runs.push_back({number, ""});
    runs.back().text.push_back(c);
  }
  return runs;
}

}  // namespace tavro::speech
