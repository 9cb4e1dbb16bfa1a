// Korean and Chinese number characters shared by the time-of-day, money and shown passes and the readers of
// those languages.
#pragma once

namespace tavro::numguard::internal {

// chinese_numeral: the value of 〇 零 (0), 一 二 两 兩 三 四 五 六 七 八 九 (1 to 9) and 十 (10); -1 for
// any other character.
constexpr int chinese_numeral(char32_t c) {
  switch (c) {
    case U'〇':
    case U'零': return 0;
    case U'一': return 1;
    case U'二':
    case U'两':
    case U'兩': return 2;
    case U'三': return 3;
    case U'四': return 4;
    case U'五': return 5;
    case U'六': return 6;
    case U'七': return 7;
    case U'八': return 8;
    case U'九': return 9;
    case U'十': return 10;
    default: return -1;
  }
}
constexpr bool is_chinese_numeral(char32_t c) { return chinese_numeral(c) >= 0; }

// is_chinese_large_number: 百 千 万 萬 亿 億 兆 (十 is a numeral, not one of these).
constexpr bool is_chinese_large_number(char32_t c) {
  switch (c) {
    case U'百':
    case U'千':
    case U'万':
    case U'萬':
    case U'亿':
    case U'億':
    case U'兆': return true;
    default: return false;
  }
}

// is_korean_large_number: the Sino-Korean scale syllables 십 백 천 만 억 조.
constexpr bool is_korean_large_number(char32_t c) {
  switch (c) {
    case U'십':
    case U'백':
    case U'천':
    case U'만':
    case U'억':
    case U'조': return true;
    default: return false;
  }
}

}  // namespace tavro::numguard::internal
