/*
 * Judges the script of a text by the ranges its code points fall in. The Korean, Chinese and
 * Japanese tests look for decisive characters first and then fall back on few_latin_words, so that
 * short names and numbers pass. The order of the checks within a test settles texts of mixed
 * script.
 */
#include "translate/text/script.h"

#include "base/text.h"
#include "base/unicode.h"
#include "translate/internal/chars.h"

namespace tavro::translate {
namespace {

using internal::Char;

// Simplified Chinese characters that Japanese text does not use.
constexpr std::u32string_view kSimplifiedOnly =
    U"们这说发么吗呢吧还对时过让问动现开关进运话语认识听见车东门长书买卖难应该经实种样给谢请谁为从电气亿个员";

bool is_letter(char32_t c) { return base::is_ascii_letter(c) || (c >= 0xAA && base::is_alphabetic(c)); }

bool is_foreign_letter(char32_t c) { return c >= 0xAA && base::is_alphabetic(c) && !(c >= 0xC0 && c <= 0x24F); }

bool is_hangul(char32_t c) {
  return internal::is_hangul_syllable(c) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F);
}

bool is_han(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF);
}

// Leaves out the middle dot U+30FB and the long vowel mark U+30FC, which the Japanese range takes
// in, so neither makes a text with Han fail as Chinese.
bool is_kana_for_chinese(char32_t c) {
  return (c >= 0x3040 && c <= 0x309F) || (c >= 0x30A1 && c <= 0x30FA) || (c >= 0x31F0 && c <= 0x31FF);
}

bool is_kana_for_japanese(char32_t c) { return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF); }

template <class Test>
bool any_char(std::string_view text, Test test) {
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    if (test(c.value)) return true;
    at += c.size;
  }
  return false;
}

}  // namespace

bool written_in_latin(std::string_view text) { return !any_char(text, is_foreign_letter); }

bool few_latin_words(std::string_view text) {
  unsigned with_letters = 0;
  bool in_piece = false;
  bool piece_has_letter = false;
  // Runs one turn past the last byte so that the final piece is counted too: "Kim Park Lee"
  // reaches 3 only there, and fails.
  for (std::size_t at = 0; at <= text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    const bool end = at == text.size() || base::is_white_space(c.value);
    if (end) {
      if (in_piece && piece_has_letter) ++with_letters;
      in_piece = piece_has_letter = false;
      if (at == text.size()) break;
    } else {
      if (is_foreign_letter(c.value)) return false;
      in_piece = true;
      piece_has_letter = piece_has_letter || is_letter(c.value);
    }
    at += c.size;
  }
  return with_letters < 3;
}

bool written_in_korean(std::string_view text) { return any_char(text, is_hangul) || few_latin_words(text); }

bool written_in_chinese(std::string_view text) {
  // Must come before the Han test: "会議の資料" holds Han as well, and only の rules Chinese out.
  if (any_char(text, [](char32_t c) { return is_hangul(c) || is_kana_for_chinese(c); })) return false;
  if (any_char(text, is_han)) return true;
  return few_latin_words(text);
}

bool written_in_japanese(std::string_view text) {
  if (any_char(text, is_hangul)) return false;
  // Kana settles it before simplified characters are looked for, so "这是会议资料ですね" passes while
  // "我们讨论" fails on 们.
  if (any_char(text, is_kana_for_japanese)) return true;
  if (any_char(text, is_han)) {
    return !any_char(text, [](char32_t c) { return kSimplifiedOnly.find(c) != std::u32string_view::npos; });
  }
  return few_latin_words(text);
}

}  // namespace tavro::translate
