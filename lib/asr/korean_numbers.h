// Korean spoken numbers in digits: a Korean recognizer writes Sino-Korean numbers as words («이천이십사년»,
// «삼십분», «영점오배»); this pass rewrites them as digits («2024년», «30분», «0.5배»), keeping the myriad words
// of large numbers (350000000 is «3억5000만»).
//
// It is conservative: a run of number syllables is rewritten only when what follows shows that it is a number
// (a counter, a unit, a particle or a further number), because many ordinary words begin with the same
// syllables (이 "this", 오늘 "today", 일 "work", 만 "only", 천만에 "not at all"). Text without Hangul number
// syllables passes through unchanged, so the pass may run whatever the language.
//
//   std::vector<tavro::asr::WordStart> words = {{"삼억", 0.0f}, {"오천만", 0.4f}, {"원", 0.9f}};
//   auto digits = tavro::asr::korean_numbers_in_words(words);   // «3억» 0.0, «5000만» 0.4, «원» 0.9
//
// Characters are Unicode scalar values (invalid UTF-8 counts as U+FFFD and is copied through as it was); a
// letter or digit has the Alphabetic property or a number category (Nd, Nl, No).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavro::asr {

// korean_counters: texts that may follow a number (a text matches when it begins with one of them).
inline constexpr std::array<std::string_view, 39> korean_counters = {
    "퍼센트", "프로", "개월", "시간", "페이지", "달러", "킬로", "미터", "센티", "그램", "번째", "원", "명",
    "개",     "층",   "월",   "일",   "년",     "분",   "초",   "시",   "주",   "배",   "위",   "등", "회",
    "차",     "건",   "대",   "쪽",   "장",     "권",   "톤",   "평",   "호",   "점",   "편",   "세", "%"};

// korean_particle_starts: syllables that may begin the text after a number (particles and endings).
inline constexpr std::array<char32_t, 28> korean_particle_starts = {
    U'가', U'과', U'까', U'나', U'는', U'도', U'라', U'로', U'를', U'만', U'보', U'부', U'씩', U'에',
    U'여', U'였', U'예', U'와', U'으', U'은', U'을', U'의', U'이', U'입', U'정', U'짜', U'째', U'쯤'};

// korean_decimal_units: texts that may follow a decimal number.
inline constexpr std::array<std::string_view, 10> korean_decimal_units = {"퍼센트", "프로", "%",    "배",   "초",
                                                                          "미터",   "킬로", "센티", "그램", "톤"};

// WordStart: one recognized word: its text and its start in seconds.
struct WordStart {
  std::string text;
  float start = 0;

  friend bool operator==(const WordStart&, const WordStart&) = default;
};

// KoreanNumber: a number read from the front of a run of syllables.
struct KoreanNumber {
  std::uint64_t value = 0;
  std::size_t consumed = 0;  // characters read
  bool small_unit = false;   // whether 십, 백 or 천 occurred

  friend bool operator==(const KoreanNumber&, const KoreanNumber&) = default;
};

// korean_number_read: the number at the front of `chars`: digit syllables (일 1 … 구 9), small units (십, 백,
// 천, strictly falling within a group) and myriads (만, 억, 조, strictly falling). Two digits in a row end it
// («사이» reads 4 with one character), a unit without a digit counts once («십만» is 100000). None when the
// first character is none of these.
std::optional<KoreanNumber> korean_number_read(std::u32string_view chars);

// korean_number_text: `value` in ASCII digits with the myriad words and no separators: 20 → «20», 100000 →
// «10만», 123456789 → «1억2345만6789», 100000000 → «1억», 0 → «0».
std::string korean_number_text(std::uint64_t value);

// korean_number_word: the digits for the number at the front of the word `text`, and the characters it took;
// none when it stays as it is: fewer than 2 characters read, a value below 10, a word beginning «천만에», or
// nothing after it that shows a number. With a small unit the rest of the word must pass
// korean_number_tail_ok; with digits and myriads only the rest must begin with a counter, or be empty while the
// next word `next` begins with a counter or converts by itself.
std::optional<std::pair<std::string, std::size_t>> korean_number_word(std::string_view text,
                                                                      std::optional<std::string_view> next);

// korean_number_tail_ok: whether `text` may follow a number that has a small unit: it is empty, begins with a
// counter, or its first character is a particle start.
bool korean_number_tail_ok(std::string_view text);

// korean_decimal_digits: the ASCII digits for the syllables after a decimal point (digit syllables, and 영 or
// 공 for 0) and the characters they took; none when the first character is neither. When two or more digits
// cover every character and the last is 이, that 이 is a particle: it is left out.
std::optional<std::pair<std::string, std::size_t>> korean_decimal_digits(std::u32string_view chars);

// korean_numbers_in_words: `words` with their Sino-Korean numbers in digits. A decimal spoken as two words
// («영점», «오배») becomes one entry; every entry keeps the start of the first word it was made from. Leading
// marks stay in front («(이십» → «(20»), trailing text stays behind («이십명.» → «20명.»). Decimals are
// rewritten only before a decimal unit, or after the word "v", "version" or "버전".
std::vector<WordStart> korean_numbers_in_words(std::span<const WordStart> words);

}  // namespace tavro::asr
