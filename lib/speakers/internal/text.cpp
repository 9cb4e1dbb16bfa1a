/*
 * Turns UTF-8 text into the characters, case tests and trimmed views that name comparison needs,
 * with the decoding and Unicode tables left to base. Offsets are in bytes throughout, and an empty
 * text has its own answer where a first or last character is asked for.
 */
#include "speakers/internal/text.h"

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::speakers::internal {
namespace {

// The start of the code point that ends just before byte `end`.
std::size_t previous_start(std::string_view text, std::size_t end) {
  // `end` must be at least 1, or the subtraction wraps; last_char returns before this for an empty
  // text. The walk back stops at four bytes, the longest UTF-8 sequence.
  std::size_t at = end - 1;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80 && end - at < 4) --at;
  return at;
}

}  // namespace

bool all_space(std::string_view text) { return base::trim_white_space_start(text).empty(); }

std::optional<char32_t> first_char(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return base::next_code_point(text, 0).value;
}

std::optional<char32_t> last_char(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::size_t start = previous_start(text, text.size());
  const auto cp = base::next_code_point(text, start);
  // The decoded character must end exactly at the end of the text. For "a" followed by a stray
  // 0x80, decoding from "a" covers one byte of two, so the answer is U+FFFD.
  if (start + cp.size != text.size()) return base::kReplacementCharacter;
  return cp.value;
}

std::string lower(std::string_view text) { return base::to_lower(text); }

std::u32string chars(std::string_view text) {
  std::u32string out;
  for (std::size_t at = 0; at < text.size();) {
    const auto cp = base::next_code_point(text, at);
    out.push_back(cp.value);
    at += cp.size;
  }
  return out;
}

bool starts_upper(std::string_view text) {
  const auto first = first_char(text);
  if (!first) return false;
  return (*first >= U'A' && *first <= U'Z') || (base::is_letter(*first) && base::is_uppercase(*first));
}

bool ends_possessive(std::string_view word) { return word.ends_with("'s") || word.ends_with("\u2019s"); }

std::string_view strip_possessive(std::string_view word) {
  if (word.ends_with("'s")) return word.substr(0, word.size() - 2);
  // Four bytes: three for U+2019 and one for the s. The result is a view into the caller's text
  // and is empty for a bare "'s".
  if (word.ends_with("\u2019s")) return word.substr(0, word.size() - 4);
  return word;
}

std::string valid_text(std::string_view text) {
  return base::is_valid_utf8(text) ? std::string(text) : base::utf8_lossy(text);
}

}  // namespace tavro::speakers::internal
