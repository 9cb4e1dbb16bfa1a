/*
 * Turns a tone-marked pinyin spelling into letters and a tone, and such a syllable into IPA with a
 * tone arrow. Parsing checks characters only, not whether the syllable exists; pinyin_ipa finds
 * that out when a table lookup fails, and returns an empty string. It tries whole syllables first,
 * then cuts off the initial, rewrites the rest to the full spelling used in kFinals and looks that
 * up. The tables carry a 0 where with_tone puts the arrow.
 */
#include "speech/g2p/zh/pinyin.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::speech {
namespace {

struct MarkedLetter {
  char32_t marked;
  char32_t base;
  std::uint8_t tone;
};

// n starts at tone 2 because Unicode has no single character for n with a macron; that form
// arrives as n and U+0304, which the combining marks in pinyin_parse cover.
constexpr std::array<MarkedLetter, 27> kMarkedLetters{{
    {U'ā', U'a', 1}, {U'á', U'a', 2}, {U'ǎ', U'a', 3}, {U'à', U'a', 4}, {U'ē', U'e', 1}, {U'é', U'e', 2},
    {U'ě', U'e', 3}, {U'è', U'e', 4}, {U'ī', U'i', 1}, {U'í', U'i', 2}, {U'ǐ', U'i', 3}, {U'ì', U'i', 4},
    {U'ō', U'o', 1}, {U'ó', U'o', 2}, {U'ǒ', U'o', 3}, {U'ò', U'o', 4}, {U'ū', U'u', 1}, {U'ú', U'u', 2},
    {U'ǔ', U'u', 3}, {U'ù', U'u', 4}, {U'ǖ', U'ü', 1}, {U'ǘ', U'ü', 2}, {U'ǚ', U'ü', 3}, {U'ǜ', U'ü', 4},
    {U'ń', U'n', 2}, {U'ň', U'n', 3}, {U'ǹ', U'n', 4},
}};
constexpr MarkedLetter kMarkedM{U'ḿ', U'm', 2};

// A template's 0 marks the place of the tone arrow.
struct Template {
  std::string_view spelling;
  std::string_view ipa;
};

// These must be matched before the split into initial and final. Otherwise "m" would be an initial
// alone and "er" a final the table lacks, both silent, and "o" would come out as wo instead of ɔ.
constexpr std::array<Template, 10> kWholeSyllables{{
    {"m", "m0"},
    {"n", "n0"},
    {"o", "ɔ0"},
    {"hng", "hŋ0"},
    {"hm", "hm0"},
    {"ng", "ŋ0"},
    {"er", "ɚ0"},
    {"ê", "ɛ0"},
    {"yo", "jɔ0"},
    {"io", "jɔ0"},
}};

// Must hold every initial that pinyin_ipa can cut off, since it dereferences the lookup without a
// check. These entries have no 0, because the arrow belongs to the final.
constexpr std::array<Template, 21> kInitials{{
    {"b", "p"},    {"p", "pʰ"},     {"m", "m"},  {"f", "f"}, {"d", "t"}, {"t", "tʰ"}, {"n", "n"},
    {"l", "l"},    {"g", "k"},      {"k", "kʰ"}, {"h", "x"}, {"j", "ʨ"}, {"q", "ʨʰ"}, {"x", "ɕ"},
    {"zh", "ꭧ"}, {"ch", "ꭧʰ"}, {"sh", "ʂ"}, {"r", "ɻ"}, {"z", "ʦ"}, {"c", "ʦʰ"}, {"s", "s"},
}};

// The finals as spelt after the zero-initial and contracted forms are rewritten (35).
constexpr std::array<Template, 35> kFinals{{
    {"a", "a0"},      {"o", "wo0"},    {"e", "ɤ0"},      {"i", "i0"},      {"u", "u0"},      {"ü", "y0"},
    {"ai", "ai0"},    {"ei", "ei0"},   {"ao", "au0"},    {"ou", "ou0"},    {"an", "a0n"},    {"en", "ə0n"},
    {"ang", "a0ŋ"},   {"eng", "ə0ŋ"},  {"ong", "ʊ0ŋ"},   {"üe", "ɥe0"},    {"üan", "ɥɛ0n"},  {"ün", "y0n"},
    {"ia", "ja0"},    {"ie", "je0"},   {"iao", "jau0"},  {"iou", "jou0"},  {"ian", "jɛ0n"},  {"in", "i0n"},
    {"iang", "ja0ŋ"}, {"ing", "i0ŋ"},  {"iong", "jʊ0ŋ"}, {"ua", "wa0"},    {"uo", "wo0"},    {"uai", "wai0"},
    {"uei", "wei0"},  {"uan", "wa0n"}, {"uen", "wə0n"},  {"uang", "wa0ŋ"}, {"ueng", "wə0ŋ"},
}};

constexpr std::string_view kApicalI = "ɨ0";  // i after z, c, s, r, zh, ch, sh

// Matches the full spelling, not a prefix. The returned view points into a constant table, so it
// outlives the call.
std::optional<std::string_view> template_of(const auto& table, std::string_view spelling) {
  const auto found = std::ranges::find(table, spelling, &Template::spelling);
  if (found == table.end()) return std::nullopt;
  return found->ipa;
}

std::string with_tone(std::string_view ipa, std::uint8_t tone) {
  static constexpr std::array<std::string_view, 5> kArrows{"", "→", "↗", "↓", "↘"};
  const std::string_view arrow = tone >= 1 && tone <= 4 ? kArrows[tone] : "";
  std::string out;
  // Going byte by byte is sound in UTF-8: the bytes of a multi-byte character are all 0x80 or
  // above, so none can equal '0'. The mark is removed even when there is no arrow: "a0n" with tone
  // 5 gives "an".
  for (const char c : ipa) {
    if (c == '0') {
      out += arrow;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// zero_initial_final: the final of a syllable without an initial, its y and w written as the vowels they
// stand for.
std::string zero_initial_final(std::string_view letters) {
  // The two-letter tests must come before plain y and w: "ying" has to become "ing" and "yuan"
  // "üan", where the one-letter rule would give "iing" and "iuan". "you" does use that rule and
  // becomes "iou".
  if (letters.starts_with("yu")) return std::string("ü").append(letters.substr(2));
  if (letters.starts_with("yi")) return std::string("i").append(letters.substr(2));
  if (letters.starts_with("y")) return std::string("i").append(letters.substr(1));
  if (letters.starts_with("wu")) return std::string("u").append(letters.substr(2));
  if (letters.starts_with("w")) return std::string("u").append(letters.substr(1));
  return std::string(letters);
}

}  // namespace

std::optional<PinyinSyllable> pinyin_parse(std::string_view text) {
  PinyinSyllable syllable;
  for (const char32_t c : base::code_points(base::trim_white_space(text))) {
    if (base::is_ascii_lower(c)) {
      base::append_utf8(syllable.letters, c == U'v' ? U'ü' : c);
    } else if (c == U'ü' || c == U'ê') {
      base::append_utf8(syllable.letters, c);
    } else if (c == U'\u0304' || c == U'\u0301' || c == U'\u030C' || c == U'\u0300') {
      // A combining mark adds no letter and needs none before it; a text of marks alone is caught
      // by the empty check at the end.
      syllable.tone = c == U'\u0304' ? 1 : c == U'\u0301' ? 2 : c == U'\u030C' ? 3 : 4;
    } else {
      const auto found = std::ranges::find(kMarkedLetters, c, &MarkedLetter::marked);
      const MarkedLetter* marked = found != kMarkedLetters.end() ? &*found : c == kMarkedM.marked ? &kMarkedM : nullptr;
      if (marked == nullptr) return std::nullopt;
      base::append_utf8(syllable.letters, marked->base);
      syllable.tone = marked->tone;
    }
  }
  if (syllable.letters.empty()) return std::nullopt;
  return syllable;
}

std::string pinyin_ipa(const PinyinSyllable& syllable) {
  const std::string_view letters = syllable.letters;
  if (letters.empty()) return "";
  if (const auto whole = template_of(kWholeSyllables, letters)) return with_tone(*whole, syllable.tone);

  std::string_view initial;
  // The two-letter initials go first; cut as z, "zhong" would leave "hong", which is no final.
  if (letters.starts_with("zh") || letters.starts_with("ch") || letters.starts_with("sh")) {
    initial = letters.substr(0, 2);
  } else if (std::string_view("bcdfghjklmnpqrstxz").find(letters[0]) != std::string_view::npos) {
    initial = letters.substr(0, 1);
  }
  std::string final_spelling;
  if (initial.empty()) {
    final_spelling = zero_initial_final(letters);
  } else {
    const std::string_view rest = letters.substr(initial.size());
    if (rest.empty()) return "";
    // After j, q and x a written u stands for ü, so this test must precede the "un" one: "qun"
    // becomes "ün", while "lun" becomes "uen".
    if ((initial == "j" || initial == "q" || initial == "x") && rest.starts_with("u")) {
      final_spelling = std::string("ü").append(rest.substr(1));
    } else if (rest == "iu") {
      final_spelling = "iou";
    } else if (rest == "ui") {
      final_spelling = "uei";
    } else if (rest == "un") {
      final_spelling = "uen";
    } else {
      final_spelling = rest;
    }
  }

  std::optional<std::string_view> final_ipa = template_of(kFinals, final_spelling);
  if (!final_ipa) return "";
  static constexpr std::array<std::string_view, 7> kApicalInitials{"z", "c", "s", "r", "zh", "ch", "sh"};
  // The lookup has already found the plain i; it is replaced here, so shi ends in ɨ and ji in i. A
  // syllable such as yi has no initial and keeps i.
  if (final_spelling == "i" && std::ranges::find(kApicalInitials, initial) != kApicalInitials.end()) {
    final_ipa = kApicalI;
  }
  std::string ipa(initial.empty() ? std::string_view() : *template_of(kInitials, initial));
  // For xiōng, x gives ɕ and "iong" gives "jʊ0ŋ", which with tone 1 makes ɕjʊ→ŋ.
  return ipa + with_tone(*final_ipa, syllable.tone);
}

}  // namespace tavro::speech
