// The kana character classes the Japanese reader tests readings with, and the fold of katakana into
// hiragana that its readings go through.
#pragma once

#include <string>
#include <string_view>

namespace tavro::speech {

// is_kana: hiragana U+3041 to U+3096, the marks ゝ ゞ, katakana U+30A1 to U+30FA and ー ヽ ヾ. Not kana: ・,
// the combining sound marks U+3099 to U+309C, ゟ, ゠ and ヿ.
constexpr bool is_kana(char32_t c) {
  return (c >= U'\u3041' && c <= U'\u3096') || c == U'\u309D' || c == U'\u309E' || (c >= U'\u30A1' && c <= U'\u30FA') ||
         (c >= U'\u30FC' && c <= U'\u30FE');
}

// is_all_kana: whether every character of `text` is_kana (true for the empty text; invalid UTF-8 is not
// kana).
bool is_all_kana(std::string_view text);

// katakana_to_hiragana: `text` with U+30A1 to U+30F6 and ヽ ヾ moved down to their hiragana (ア to あ, ヴ to
// ゔ, ヵ to ゕ, ヶ to ゖ, ヽ to ゝ); every other character, ー and ヷ ヸ ヹ ヺ included, unchanged.
std::string katakana_to_hiragana(std::string_view text);

}  // namespace tavro::speech
