// Kana to IPA: the last step of the Japanese reader, which turns the hiragana reading of one spoken word
// (ー for long vowels) into the IPA the built-in voice reads. One character at a time with one character of
// context on each side, through two tables: one kana to IPA, and a kana with the small kana after it to IPA.
// Only segments are written: no pitch accent, no stress, no devoicing; length only as ː for ー.
//
//   const KanaTables tables = kana_tables_new();
//   kana_to_ipa(tables, "きょー");     // "kʲoː"
//   kana_to_ipa(tables, "しんぶん");   // "ɕimbɯɴ": ん before ぶ is m, a final ん is ɴ
//   kana_to_ipa(tables, "がっこー");   // "ɡaʔkoː": っ is always the glottal stop ʔ
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tavro::speech {

// KanaTables: the two tables, built once from constant arrays into hash maps and only read afterwards (from
// any thread). They hold neither っ, ん nor ー, which kana_to_ipa reads by its own rules.
struct KanaTables {
  std::unordered_map<char32_t, std::string_view> kana;           // 88 entries: kana to IPA
  std::unordered_map<std::uint64_t, std::string_view> digraphs;  // 76 entries: kana and small kana to IPA
};

// The sizes of the two tables.
inline constexpr std::size_t kKanaIpaEntries = 88;
inline constexpr std::size_t kDigraphIpaEntries = 76;

// kana_tables_new: the two tables.
KanaTables kana_tables_new();

// digraph_lookup: the IPA of `first` followed by `second` (a kana and a small kana, as きゃ), or nothing.
std::optional<std::string_view> digraph_lookup(const KanaTables& tables, char32_t first, char32_t second);

// kana_to_ipa: the IPA of `reading`. For each character R, with L before and H after it, the first rule
// that applies:
//   1. ゝ repeats the value of L; 2. ゞ the voiced form of L (か to ほ); 3. 々 and 〃 write nothing;
//   4. L and R form a digraph: its value (a pair is written at its second character);
//   5. R is last: ー gives ː, っ ʔ, ん ɴ, a small kana nothing, else R's value;
//   6. R and H form a digraph: nothing;
//   7. H is a small kana: っ nothing; R's value without its last character, then H's value, when both have one;
//   8. ー gives ː, a small kana nothing, っ ʔ, ん the nasal H makes of it (m before m p b, ŋ before k ɡ, ɲ
//      before ɲ ʨ ʥ, n before n t d ɾ z, else ɴ), else R's value.
// A small kana is ぁ ぃ ぅ ぇ ぉ ゃ ゅ ょ. A character no rule or table covers writes nothing; never fails.
std::string kana_to_ipa(const KanaTables& tables, std::string_view reading);

}  // namespace tavro::speech
