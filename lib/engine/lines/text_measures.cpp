/*
 * Weighs text by script and cuts it at sentence and character boundaries. text_weight is the
 * common measure: terms_share_small compares two weights, and item_text_check uses it to tell a
 * line with content from a short reply. The text is walked one code point at a time, with invalid
 * bytes stepped over. No state is kept, and returned views point into the caller's text, which
 * must outlive them.
 */
#include "engine/lines/text_measures.h"

#include <algorithm>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::engine {

bool is_wide_char(char32_t cp) {
  return (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
         (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF);
}

std::uint64_t text_weight(std::string_view text) {
  std::uint64_t weight = 0;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    at += cp.size;
    if (!cp.valid) continue;
    if (!base::is_alphabetic(cp.value) && !base::is_number(cp.value)) continue;
    weight += is_wide_char(cp.value) ? 3 : 1;
  }
  return weight;
}

bool terms_share_small(std::string_view text, std::span<const std::string> terms) {
  std::uint64_t whole = text_weight(text);
  // Avoids 0 / 0: a text of punctuation with no listed term in it gives 0 / 1 and counts as small.
  if (whole == 0) whole = 1;
  std::uint64_t listed = 0;
  for (const std::string& term : terms) {
    // A term counts once however often it occurs: "budget budget" with "budget" listed gives 6 of
    // 12, or 0.5, which is not small.
    if (text.find(term) != std::string_view::npos) listed += text_weight(term);
  }
  return static_cast<float>(listed) / static_cast<float>(whole) <= kSmallShare;
}

namespace {

bool is_sentence_end(char32_t cp) { return cp == U'.' || cp == U'!' || cp == U'?' || cp == U'\u3002'; }

// last_code_point: the last character of a non-empty `text`.
char32_t last_code_point(std::string_view text) {
  // Steps back over continuation bytes (10xxxxxx) to the lead byte, two steps for "。". On an empty
  // text size() - 1 would wrap, so as_sentence tests for that first.
  std::size_t at = text.size() - 1;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  const base::CodePoint cp = base::next_code_point(text, at);
  return cp.valid ? cp.value : 0;
}

void push_trimmed(std::vector<std::string_view>& out, std::string_view run) {
  const std::string_view trimmed = base::trim_white_space(run);
  if (!trimmed.empty()) out.push_back(trimmed);
}

}  // namespace

std::vector<std::string_view> sentences_split(std::string_view text) {
  std::vector<std::string_view> sentences;
  std::size_t start = 0;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    const std::size_t next = at + std::max<std::size_t>(1, cp.size);
    if (cp.valid && is_sentence_end(cp.value)) {
      bool ends = next >= text.size();
      if (!ends) {
        const base::CodePoint after = base::next_code_point(text, next);
        ends = after.valid && base::is_white_space(after.value);
      }
      if (ends) {
        push_trimmed(sentences, text.substr(start, next - start));
        // The white space after the end mark stays at the front of the next run, where
        // push_trimmed removes it.
        start = next;
      }
    }
    at = next;
  }
  if (start < text.size()) push_trimmed(sentences, text.substr(start));
  return sentences;
}

std::string as_sentence(std::string_view text) {
  const std::string_view trimmed = base::trim_white_space(text);
  std::string sentence(trimmed);
  if (trimmed.empty() || !is_sentence_end(last_code_point(trimmed))) sentence += '.';
  return sentence;
}

bool item_text_check(std::string_view text, std::span<const std::uint64_t> cited, std::span<const ItemLine> lines) {
  const std::string_view trimmed = base::trim_white_space(text);
  std::size_t words = 0;
  std::size_t wide = 0;
  bool spaced = false;
  bool hangul = false;
  bool in_word = false;
  for (std::size_t at = 0; at < trimmed.size();) {
    const base::CodePoint cp = base::next_code_point(trimmed, at);
    at += std::max<std::size_t>(1, cp.size);
    const bool space = cp.valid && base::is_white_space(cp.value);
    if (space) {
      spaced = true;
      in_word = false;
      continue;
    }
    if (!in_word) ++words;
    in_word = true;
    if (!cp.valid) continue;
    if (is_wide_char(cp.value)) ++wide;
    if (cp.value >= 0xAC00 && cp.value <= 0xD7AF) hangul = true;
  }
  // "預算決定", four wide characters in one run, passes as dense; "예산확정" is Hangul and would need a
  // second word.
  const bool dense = !spaced && wide >= 4 && !hangul;
  if (words < 2 && !dense) return false;
  for (const ItemLine& line : lines) {
    if (std::ranges::find(cited, line.id) == cited.end()) continue;
    // Five wide characters (15) are enough, four (12) are not. Lines are weighed one by one, so
    // several short cited lines do not add up.
    if (text_weight(line.heard) > 14) return true;
  }
  return false;
}

std::string_view cut_to_bytes(std::string_view text, std::size_t max_bytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t next = end + std::max<std::size_t>(1, base::next_code_point(text, end).size);
    // Looks at where the next character ends before taking it, so one that would cross the limit
    // is left out whole; a limit of 0 gives an empty view.
    if (next > max_bytes) break;
    end = next;
  }
  return text.substr(0, end);
}

}  // namespace tavro::engine
