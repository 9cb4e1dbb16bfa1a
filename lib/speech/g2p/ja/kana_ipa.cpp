/*
 * Turns a kana reading into IPA by walking it one character at a time, with two lookup tables
 * filled beforehand from constant arrays. Each character goes with its two neighbours to
 * append_character, which settles iteration marks first, then digraphs, then the merging of small
 * kana, and last the values that stand alone or depend on the next sound. The steps share nothing
 * but the output string, which is only appended to. A kana that fuses with the one after it must
 * therefore be held back or shortened before it is written.
 */
#include "speech/g2p/ja/kana_ipa.h"

#include <array>

#include "base/text.h"

namespace tavro::speech {
namespace {

struct KanaIpa {
  char32_t kana;
  std::string_view ipa;
};

struct DigraphIpa {
  char32_t first;
  char32_t second;
  std::string_view ipa;
};

// Small and full-size forms share a value; ヷ ヸ ヹ ヺ are keys as they stand (they have no hiragana).
constexpr std::array<KanaIpa, kKanaIpaEntries> kKanaIpa{{
    // vowels
    {U'ぁ', "a"},
    {U'あ', "a"},
    {U'ぃ', "i"},
    {U'い', "i"},
    {U'ぅ', "ɯ"},
    {U'う', "ɯ"},
    {U'ぇ', "e"},
    {U'え', "e"},
    {U'ぉ', "o"},
    {U'お', "o"},
    // k, g
    {U'か', "ka"},
    {U'が', "ɡa"},
    {U'き', "kʲi"},
    {U'ぎ', "ɡʲi"},
    {U'く', "kɯ"},
    {U'ぐ', "ɡɯ"},
    {U'け', "ke"},
    {U'げ', "ɡe"},
    {U'こ', "ko"},
    {U'ご', "ɡo"},
    // s, z
    {U'さ', "sa"},
    {U'ざ', "ʣa"},
    {U'し', "ɕi"},
    {U'じ', "ʥi"},
    {U'す', "sɨ"},
    {U'ず', "zɨ"},
    {U'せ', "se"},
    {U'ぜ', "ʣe"},
    {U'そ', "so"},
    {U'ぞ', "ʣo"},
    // t, d
    {U'た', "ta"},
    {U'だ', "da"},
    {U'ち', "ʨi"},
    {U'ぢ', "ʥi"},
    {U'つ', "ʦɨ"},
    {U'づ', "zɨ"},
    {U'て', "te"},
    {U'で', "de"},
    {U'と', "to"},
    {U'ど', "do"},
    // n
    {U'な', "na"},
    {U'に', "ɲi"},
    {U'ぬ', "nɯ"},
    {U'ね', "ne"},
    {U'の', "no"},
    // h, b, p
    {U'は', "ha"},
    {U'ば', "ba"},
    {U'ぱ', "pa"},
    {U'ひ', "çi"},
    {U'び', "bʲi"},
    {U'ぴ', "pʲi"},
    {U'ふ', "ɸɯ"},
    {U'ぶ', "bɯ"},
    {U'ぷ', "pɯ"},
    {U'へ', "he"},
    {U'べ', "be"},
    {U'ぺ', "pe"},
    {U'ほ', "ho"},
    {U'ぼ', "bo"},
    {U'ぽ', "po"},
    // m
    {U'ま', "ma"},
    {U'み', "mʲi"},
    {U'む', "mɯ"},
    {U'め', "me"},
    {U'も', "mo"},
    // y
    {U'ゃ', "ja"},
    {U'や', "ja"},
    {U'ゅ', "jɯ"},
    {U'ゆ', "jɯ"},
    {U'ょ', "jo"},
    {U'よ', "jo"},
    // r
    {U'ら', "ɾa"},
    {U'り', "ɾʲi"},
    {U'る', "ɾɯ"},
    {U'れ', "ɾe"},
    {U'ろ', "ɾo"},
    // w
    {U'ゎ', "βa"},
    {U'わ', "βa"},
    {U'ゐ', "i"},
    {U'ゑ', "e"},
    {U'を', "o"},
    // others
    {U'ゔ', "vɯ"},
    {U'ゕ', "ka"},
    {U'ゖ', "ke"},
    {U'ヷ', "va"},
    {U'ヸ', "vʲi"},
    {U'ヹ', "ve"},
    {U'ヺ', "vo"},
}};

// In the y-row digraphs the vowel of ゅ is ɨ (きゅ kʲɨ), while ゅ alone is jɯ; ゔゅ and ゔょ have b, not v.
constexpr std::array<DigraphIpa, kDigraphIpaEntries> kDigraphIpa{{
    // y, w and v glides
    {U'い', U'ぇ', "je"},
    {U'う', U'ぃ', "βi"},
    {U'う', U'ぇ', "βe"},
    {U'う', U'ぉ', "βo"},
    // k, g
    {U'き', U'ぇ', "kʲe"},
    {U'き', U'ゃ', "kʲa"},
    {U'き', U'ゅ', "kʲɨ"},
    {U'き', U'ょ', "kʲo"},
    {U'ぎ', U'ゃ', "ɡʲa"},
    {U'ぎ', U'ゅ', "ɡʲɨ"},
    {U'ぎ', U'ょ', "ɡʲo"},
    {U'く', U'ぁ', "kᵝa"},
    {U'く', U'ぃ', "kᵝi"},
    {U'く', U'ぇ', "kᵝe"},
    {U'く', U'ぉ', "kᵝo"},
    {U'ぐ', U'ぁ', "ɡᵝa"},
    {U'ぐ', U'ぃ', "ɡᵝi"},
    {U'ぐ', U'ぇ', "ɡᵝe"},
    {U'ぐ', U'ぉ', "ɡᵝo"},
    // s, z
    {U'し', U'ぇ', "ɕe"},
    {U'し', U'ゃ', "ɕa"},
    {U'し', U'ゅ', "ɕɨ"},
    {U'し', U'ょ', "ɕo"},
    {U'じ', U'ぇ', "ʥe"},
    {U'じ', U'ゃ', "ʥa"},
    {U'じ', U'ゅ', "ʥɨ"},
    {U'じ', U'ょ', "ʥo"},
    // t, d
    {U'ち', U'ぇ', "ʨe"},
    {U'ち', U'ゃ', "ʨa"},
    {U'ち', U'ゅ', "ʨɨ"},
    {U'ち', U'ょ', "ʨo"},
    {U'ぢ', U'ゃ', "ʥa"},
    {U'ぢ', U'ゅ', "ʥɨ"},
    {U'ぢ', U'ょ', "ʥo"},
    {U'つ', U'ぁ', "ʦa"},
    {U'つ', U'ぃ', "ʦʲi"},
    {U'つ', U'ぇ', "ʦe"},
    {U'つ', U'ぉ', "ʦo"},
    {U'て', U'ぃ', "tʲi"},
    {U'て', U'ゅ', "tʲɨ"},
    {U'で', U'ぃ', "dʲi"},
    {U'で', U'ゅ', "dʲɨ"},
    {U'と', U'ぅ', "tɯ"},
    {U'ど', U'ぅ', "dɯ"},
    // n
    {U'に', U'ぇ', "ɲe"},
    {U'に', U'ゃ', "ɲa"},
    {U'に', U'ゅ', "ɲɨ"},
    {U'に', U'ょ', "ɲo"},
    // h, b, p, f
    {U'ひ', U'ぇ', "çe"},
    {U'ひ', U'ゃ', "ça"},
    {U'ひ', U'ゅ', "çɨ"},
    {U'ひ', U'ょ', "ço"},
    {U'び', U'ゃ', "bʲa"},
    {U'び', U'ゅ', "bʲɨ"},
    {U'び', U'ょ', "bʲo"},
    {U'ぴ', U'ゃ', "pʲa"},
    {U'ぴ', U'ゅ', "pʲɨ"},
    {U'ぴ', U'ょ', "pʲo"},
    {U'ふ', U'ぁ', "ɸa"},
    {U'ふ', U'ぃ', "ɸʲi"},
    {U'ふ', U'ぇ', "ɸe"},
    {U'ふ', U'ぉ', "ɸo"},
    {U'ふ', U'ゅ', "ɸʲɨ"},
    {U'ふ', U'ょ', "ɸʲo"},
    // m, r
    {U'み', U'ゃ', "mʲa"},
    {U'み', U'ゅ', "mʲɨ"},
    {U'み', U'ょ', "mʲo"},
    {U'り', U'ゃ', "ɾʲa"},
    {U'り', U'ゅ', "ɾʲɨ"},
    {U'り', U'ょ', "ɾʲo"},
    // v
    {U'ゔ', U'ぁ', "va"},
    {U'ゔ', U'ぃ', "vʲi"},
    {U'ゔ', U'ぇ', "ve"},
    {U'ゔ', U'ぉ', "vo"},
    {U'ゔ', U'ゅ', "bʲɨ"},
    {U'ゔ', U'ょ', "bʲo"},
}};

constexpr char32_t kNone = U'\0';  // no character: the reading begins or ends there (a NUL reads as nothing)
constexpr char32_t kSokuon = U'っ';
constexpr char32_t kMoraicNasal = U'ん';
constexpr char32_t kLongVowel = U'ー';
constexpr std::string_view kGlottalStop = "ʔ";
constexpr std::string_view kUvularNasal = "ɴ";
constexpr std::string_view kLength = "ː";

// The kana that ゞ voices, and their voiced forms at the same positions.
constexpr std::u32string_view kUnvoiced = U"かきくけこさしすせそたちつてとはひふへほ";
// An index found in kUnvoiced is used here unchecked, so both strings must keep the same length
// and order: す and ず are both at 7.
constexpr std::u32string_view kVoiced = U"がぎぐげござじずぜぞだぢづでどばびぶべぼ";

// The first kana fills the upper 32 bits and the second the lower, so two different ordered pairs
// cannot share a key. The cast has to come before the shift, because shifting a 32-bit value by 32
// is undefined.
constexpr std::uint64_t pair_key(char32_t first, char32_t second) {
  return (static_cast<std::uint64_t>(first) << 32) | second;
}

// ゎ, ゕ and ゖ are left out, so they are spoken with their table values even where nothing precedes
// them.
constexpr bool is_small_kana(char32_t c) {
  return c == U'ぁ' || c == U'ぃ' || c == U'ぅ' || c == U'ぇ' || c == U'ぉ' || c == U'ゃ' || c == U'ゅ' || c == U'ょ';
}

// The view points at the string literals of the constant array, not into the map, so it stays
// valid after the tables are gone. っ, ん and ー have no entry and give nothing.
std::optional<std::string_view> kana_value(const KanaTables& tables, char32_t c) {
  const auto found = tables.kana.find(c);
  if (found == tables.kana.end()) return std::nullopt;
  return found->second;
}

// without_last_character: `ipa` without its last code point.
std::string_view without_last_character(std::string_view ipa) {
  // Encoding the last code point again gives its length in bytes, which differs between vowels: sɨ
  // loses two bytes and te loses one.
  const char32_t last = base::last_code_point(ipa).value;
  std::string last_text;
  base::append_utf8(last_text, last);
  return ipa.substr(0, ipa.size() - last_text.size());
}

// assimilated_nasal: what ん becomes before `next`, by the first sound of next's own value.
std::string_view assimilated_nasal(const KanaTables& tables, char32_t next) {
  // Only the single-kana table is asked, so a digraph after ん is judged by its first kana. っ, ー
  // and a second ん have no value and leave ɴ.
  const std::optional<std::string_view> value = kana_value(tables, next);
  if (!value) return kUvularNasal;
  const std::u32string sounds = base::code_points(*value);
  // No value in the table is empty, so there is a first sound to read.
  const char32_t first = sounds.front();
  if (first == U'm' || first == U'p' || first == U'b') return "m";
  if (first == U'k' || first == U'ɡ') return "ŋ";
  if (sounds.size() > 1 && (first == U'ɲ' || first == U'ʨ' || first == U'ʥ')) return "ɲ";
  // ず begins with z and ざ with ʣ, so あんず gets n while あんざ falls through to ɴ.
  if (first == U'n' || first == U't' || first == U'd' || first == U'ɾ' || first == U'z') return "n";
  return kUvularNasal;
}

// plain_value: the value of `c` where no context changes it (rules 5 and 8).
std::string_view plain_value(const KanaTables& tables, char32_t c) {
  if (c == kLongVowel) return kLength;
  // This test must precede the table lookup: the small kana have entries there, kept for merging,
  // and would otherwise be spoken on their own.
  if (is_small_kana(c)) return "";
  if (c == kSokuon) return kGlottalStop;
  // Both callers deal with ん themselves; here it would find no entry and be silent.
  return kana_value(tables, c).value_or("");
}

// append_character: the IPA of `c` between `before` and `after` (kNone at the ends of the reading).
void append_character(const KanaTables& tables, char32_t before, char32_t c, char32_t after, std::string& out) {
  if (c == U'ゝ') {
    // What is repeated is the single value of the character before, not what was last written: きゃゝ
    // gives kʲaja, since ゃ alone is ja.
    if (before != kNone) out += kana_value(tables, before).value_or("");
    return;
  }
  if (c == U'ゞ') {
    // A kana that is already voiced or has no voiced form is not found, so がゞ adds nothing after
    // the が.
    const std::size_t at = before != kNone ? kUnvoiced.find(before) : std::u32string_view::npos;
    if (at != std::u32string_view::npos) out += kana_value(tables, kVoiced[at]).value_or("");
    return;
  }
  if (c == U'〃' || c == U'々') return;
  if (before != kNone) {
    // The pair is looked up before the test for the end of the reading, so that a digraph in last
    // place is still written: the ょ of きょ writes kʲo here.
    if (const auto pair = digraph_lookup(tables, before, c)) {
      out += *pair;
      return;
    }
  }
  // ん needs a following sound to assimilate to, so the end of the reading is handled apart.
  if (after == kNone) {
    out += c == kMoraicNasal ? kUvularNasal : plain_value(tables, c);
    return;
  }
  // The next call sees these two characters as before and c and writes the pair; writing anything
  // here would speak the first kana twice.
  if (digraph_lookup(tables, c, after)) return;
  if (is_small_kana(after)) {
    if (c == kSokuon) return;
    const std::optional<std::string_view> value = kana_value(tables, c);
    const std::optional<std::string_view> small = kana_value(tables, after);
    if (value && small) {
      // For すぃ, sɨ loses its vowel and takes i, which gives si. The ぃ then writes nothing in its
      // own turn, because すぃ is no digraph and plain_value silences small kana.
      out.append(without_last_character(*value)).append(*small);
      return;
    }
  }
  // ん and ー before a small kana also end up here, because they have no table value to merge.
  out += c == kMoraicNasal ? assimilated_nasal(tables, after) : plain_value(tables, c);
}

}  // namespace

KanaTables kana_tables_new() {
  KanaTables tables;
  tables.kana.reserve(kKanaIpa.size());
  // emplace keeps the first of two equal keys, so a kana listed twice would lose its later value
  // silently and leave the map smaller than kKanaIpaEntries.
  for (const KanaIpa& entry : kKanaIpa) tables.kana.emplace(entry.kana, entry.ipa);
  tables.digraphs.reserve(kDigraphIpa.size());
  for (const DigraphIpa& entry : kDigraphIpa) tables.digraphs.emplace(pair_key(entry.first, entry.second), entry.ipa);
  return tables;
}

std::optional<std::string_view> digraph_lookup(const KanaTables& tables, char32_t first, char32_t second) {
  const auto found = tables.digraphs.find(pair_key(first, second));
  if (found == tables.digraphs.end()) return std::nullopt;
  return found->second;
}

std::string kana_to_ipa(const KanaTables& tables, std::string_view reading) {
  const std::u32string chars = base::code_points(reading);
  std::string out;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    // Neighbours come from the reading itself, not from what was written, so an unknown character
    // keeps two kana from pairing: き漢ゃ gives only kʲi.
    const char32_t before = i > 0 ? chars[i - 1] : kNone;
    const char32_t after = i + 1 < chars.size() ? chars[i + 1] : kNone;
    append_character(tables, before, chars[i], after, out);
  }
  return out;
}

}  // namespace tavro::speech
