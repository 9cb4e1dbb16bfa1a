/*
 * Both functions work by code point, so a multi-byte kana is tested or shifted whole.
 */
#include "speech/g2p/ja/kana.h"

#include <algorithm>

#include "base/text.h"

namespace tavro::speech {

bool is_all_kana(std::string_view text) {
  return std::ranges::all_of(base::code_points(text), [](char32_t c) { return is_kana(c); });
}

std::string katakana_to_hiragana(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : base::code_points(text)) {
    // The two blocks run parallel, 0x60 apart: ヴ U+30F4 becomes ゔ U+3094.
    if ((c >= U'\u30A1' && c <= U'\u30F6') || c == U'\u30FD' || c == U'\u30FE') c -= 0x60;
    base::append_utf8(out, c);
  }
  return out;
}

}  // namespace tavro::speech
