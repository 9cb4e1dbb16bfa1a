/*
 * Walks UTF-8 text one code point at a time to weigh it or to find a place to cut it. The share
 * test builds on the weight, applied to the whole text and to the terms found in it.
 */
#include "engine/publish/text_measures.h"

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
    // The position has already moved on, so skipping an invalid byte cannot stall the loop.
    if (!cp.valid) continue;
    if (!base::is_alphabetic(cp.value) && !base::is_number(cp.value)) continue;
    weight += is_wide_char(cp.value) ? 3 : 1;
  }
  return weight;
}

bool terms_share_small(std::string_view text, std::span<const std::string> terms) {
  std::uint64_t whole = text_weight(text);
  // Avoids dividing by zero: for "..." the share becomes 0 / 1, which is small.
  if (whole == 0) whole = 1;
  std::uint64_t listed = 0;
  for (const std::string& term : terms) {
    if (text.find(term) != std::string_view::npos) listed += text_weight(term);
  }
  return static_cast<float>(listed) / static_cast<float>(whole) <= kSmallShare;
}

std::string_view cut_to_bytes(std::string_view text, std::size_t max_bytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    // At least one byte per step, so the loop ends.
    const std::size_t next = end + std::max<std::size_t>(1, base::next_code_point(text, end).size);
    if (next > max_bytes) break;
    end = next;
  }
  return text.substr(0, end);
}

}  // namespace tavro::engine
