// The vowel symbols of the English readings: where letter_rules puts its stress mark, and what makes "the"
// read "ði" before a word.
#pragma once

#include <string_view>

namespace tavro::speech {

// kEnglishVowels: the 19 vowel symbols (the capitals A I O W Y stand for diphthongs).
inline constexpr std::u32string_view kEnglishVowels = U"AIOWYaeiouæɑɔəɛɜɪʊʌ";

inline constexpr char32_t kPrimaryStress = U'ˈ';    // U+02C8
inline constexpr char32_t kSecondaryStress = U'ˌ';  // U+02CC

constexpr bool is_english_vowel(char32_t c) { return kEnglishVowels.find(c) != std::u32string_view::npos; }

}  // namespace tavro::speech
