// The sound changes between a number and the counter word written right after it, as the Japanese reader
// speaks them: 一分 いっぷん, 三階 さんがい, 四時 よじ, 一人 ひとり.
//
//   counter_adjust("1", "いち", "分");   // {"いっ", "ぷん"}
//   counter_adjust("3", "さん", "階");   // {"さん", "がい"}
//   counter_adjust("1", "いち", "人");   // {"", "ひとり"}: only the counter is spoken
//   counter_adjust("5", "ご", "本");     // nothing: 本 is no counter these rules know
//
// Pure: text in, text out. Readings are hiragana with ー for long vowels, as number_reading writes them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::speech {

// CounterWord: a counter word and its reading after a number.
struct CounterWord {
  std::string_view surface;
  std::string_view reading;
};

// The counters read the same after every number (before counter_adjust's own changes).
inline constexpr std::array<CounterWord, 19> kCounterTable{{
    {"日間", "にちかん"},   {"日", "にち"},   {"円", "えん"}, {"個", "こ"},   {"件", "けん"},
    {"台", "だい"},         {"度", "ど"},     {"番", "ばん"}, {"名", "めい"}, {"点", "てん"},
    {"週間", "しゅーかん"}, {"秒", "びょー"}, {"回", "かい"}, {"歳", "さい"}, {"枚", "まい"},
    {"週", "しゅー"},       {"倍", "ばい"},   {"社", "しゃ"}, {"割", "わり"},
}};

// CounterPair: the number's new reading and the counter's reading.
struct CounterPair {
  std::string number;
  std::string counter;
  friend bool operator==(const CounterPair&, const CounterPair&) = default;
};

// counter_table_reading: the reading of `surface` (the whole morpheme text) in kCounterTable, or nothing.
std::optional<std::string_view> counter_table_reading(std::string_view surface);

// sokuon_form: `reading` with its last mora made a geminate (っ) before a counter, tested on its end in this
// order: いち → いっ, はち → はっ, じゅー → じゅっ, and with `clip_roku_hyaku` also ろく → ろっ and ひゃく →
// ひゃっ; nothing when none applies.
std::optional<std::string> sokuon_form(std::string_view reading, bool clip_roku_hyaku);

// counter_adjust: the readings of a number and of the counter `surface` written after it, or nothing when
// `surface` is no counter. `digits` is the number as written, `reading` its number_reading. The rules, by
// the whole surface:
//   人          "1" and "2": no number reading, ひとり and ふたり; else よん → よ, なな → しち, and にん
//   時 時間      よん → よ, なな → しち, きゅー → く; じ, じかん
//   月          よん → し, なな → しち, きゅー → く; がつ
//   年 年間      よん → よ; ねん, ねんかん
//   分 分間      sokuon_form (ろく and ひゃく too); ぷん/ぷんかん after a geminate or a final ん, else
//               ふん/ふんかん
//   回 個 件     sokuon_form (ろく and ひゃく too); the table's reading
//   階          sokuon_form (ろく and ひゃく too); かい, but がい after さん that stayed
//   歳 週 点 週間  sokuon_form (not ろく nor ひゃく); the table's reading
//   the rest of kCounterTable: the number unchanged; the table's reading
// Only the first ending listed that the reading ends with is changed; none: the reading stays.
std::optional<CounterPair> counter_adjust(std::string_view digits, std::string_view reading, std::string_view surface);

}  // namespace tavro::speech
